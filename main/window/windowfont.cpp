#include "windowfont.h"

#include <QFontDatabase>
#include <QString>

using namespace Qt::StringLiterals;

void provideTahoma()
{
    if (QFontDatabase::hasFamily(u"Tahoma"_s))
        return;
    // Regular and bold, as Debian's fonts-wine installs them.
    for (const QString &file :
         {u"/usr/share/wine/fonts/tahoma.ttf"_s, u"/usr/share/wine/fonts/tahomabd.ttf"_s})
        QFontDatabase::addApplicationFont(file);
}
