/*
 * Checks that provideTahoma() makes Tahoma available to Qt in a regular and a bold style, and that
 * a bold request is met by the bold one.
 */
#include "support/printers.h"
#include "window/windowfont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Bold comes from its own face, not from a thickened regular one.
TEST(WindowFont, TahomaIsThereInRegularAndBold)
{
    provideTahoma();
    ASSERT_TRUE(QFontDatabase::hasFamily(u"Tahoma"_s));
    const QStringList styles = QFontDatabase::styles(u"Tahoma"_s);
    EXPECT_TRUE(styles.contains(u"Regular"_s)) << styles.join(u", "_s).toStdString();
    EXPECT_TRUE(styles.contains(u"Bold"_s)) << styles.join(u", "_s).toStdString();
    QFont bold(u"Tahoma"_s);
    bold.setBold(true);
    // QFontInfo tells which font was really matched; QFont would only repeat the request, even
    // after a substitution.
    EXPECT_EQ(QFontInfo(bold).family(), u"Tahoma"_s);
    EXPECT_EQ(QFontInfo(bold).styleName(), u"Bold"_s);
}

} // namespace
