/*
 * Checks the options dialog on its own, without showing it: its design contents and layout, and
 * how its fields travel to and from a settings file. GoogleTest builds a new fixture for each
 * test, so each starts with an untouched dialog and an empty temporary directory. The file's path
 * is handed to LoadSettings() and SaveSettings() explicitly, and the helpers read and write raw
 * bytes, so line ends and spaces are compared exactly.
 */
#include "base/failure.h"
#include "dialog/tf_options.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TF_OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString fileName() const { return m_dir.filePath(u"config.ini"_s); }

    // A failed ASSERT leaves only this helper, not the calling test. The file is closed when the
    // function returns, so its content is on hand for a load right after.
    void writeFile(const QByteArray &content) const
    {
        QFile file(fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // A file that cannot be opened gives the same empty array as an empty file.
    QByteArray readFile() const
    {
        QFile file(fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    TF_Options options;
};

} // namespace

TEST_F(TF_OptionsTest, FieldsShowTheirDesignContentsUntilLoaded)
{
    EXPECT_EQ(options.objectName(), u"F_Options"_s);
    EXPECT_EQ(options.E_hostname->objectName(), u"E_hostname"_s);
    EXPECT_EQ(options.SE_Port->objectName(), u"SE_Port"_s);
    EXPECT_EQ(options.E_hostname->text(), u"E_hostname"_s);
    // The design value 0, clamped.
    EXPECT_EQ(options.SE_Port->text(), u"1"_s);
    EXPECT_FALSE(options.isVisible());
}

TEST_F(TF_OptionsTest, IsAFixedToolWindowWithACloseButtonOnly)
{
    EXPECT_EQ(options.windowTitle(), u"F_Options"_s);
    EXPECT_EQ(options.windowType(), Qt::Tool);
    const Qt::WindowFlags flags = options.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Qt adds the system menu hint that a close button needs; a tool window shows no icon.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(options.size(), QSize(281, 97));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(options.minimumSize(), options.maximumSize());
    EXPECT_EQ(options.font().family(), u"Tahoma"_s);
    EXPECT_EQ(options.font().pixelSize(), 11);
}

TEST_F(TF_OptionsTest, EveryControlStandsWhereTheDesignPutsIt)
{
    const struct
    {
        const char *name;
        const char *className;
        QRect geometry;
        QString caption;
    } controls[] = {
        {"E_hostname", "QLineEdit", {64, 8, 209, 21}, u"E_hostname"_s},
        {"SE_Port", "PortEdit", {64, 35, 209, 22}, u"1"_s},
        {"B_OK", "QPushButton", {198, 63, 75, 25}, u"OK"_s},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        // findChild() also searches deeper levels, so the parent is checked too; only for a direct
        // child is geometry() measured from the dialog's corner.
        const QWidget *widget = options.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), &options);
        EXPECT_STREQ(widget->metaObject()->className(), c.className);
        EXPECT_EQ(widget->geometry(), c.geometry);
        // PortEdit is neither a QLineEdit nor a QPushButton, so it falls through to the last
        // branch, which reads SE_Port directly. A further control of another class would need a
        // branch of its own.
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            EXPECT_EQ(edit->text(), c.caption);
        else if (const auto *button = qobject_cast<const QPushButton *>(widget))
            EXPECT_EQ(button->text(), c.caption);
        else
            EXPECT_EQ(options.SE_Port->text(), c.caption);
    }
    // The captions carry no accelerators; the labels size themselves to their text.
    const struct
    {
        const char *name;
        QPoint place;
        QString caption;
    } labels[] = {{"Label1", {8, 8}, u"Server:"_s}, {"Label2", {8, 32}, u"Port:"_s}};
    for (const auto &l : labels) {
        SCOPED_TRACE(l.name);
        const auto *label = options.findChild<QLabel *>(QString::fromLatin1(l.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), l.caption);
        EXPECT_EQ(label->pos(), l.place);
        EXPECT_EQ(label->size(), label->sizeHint());
    }
    const auto *ok = options.findChild<QPushButton *>(u"B_OK"_s);
    // The default button is the one that Enter presses from the host field.
    EXPECT_TRUE(ok->isDefault());
    // QRect::right() is left + width - 1, here 198 + 75 - 1 = 272, hence the + 1. The result, 273,
    // is also where the two fields end: 64 + 209.
    EXPECT_EQ(ok->geometry().right() + 1, 273);
}

TEST_F(TF_OptionsTest, TheHostFieldHasNoLengthLimit)
{
    // Well above 32767, the limit a QLineEdit has unless told otherwise, at which setText() would
    // cut the text.
    const QString longHost(100000, u'h');
    options.E_hostname->setText(longHost);
    EXPECT_EQ(options.E_hostname->text(), longHost);
}

TEST_F(TF_OptionsTest, LoadingPutsTheFilesSettingsIntoTheFields)
{
    const struct
    {
        const char *name;
        // No value means that there is no file at all, which is not the same as an empty one.
        std::optional<QByteArray> file;
        QString host;
        QString port;
    } cases[] = {
        {"no file", std::nullopt, u"localhost"_s, u"1"_s},
        {"both keys", "[connection]\r\nhostname=hra.example\r\nport=8080\r\n", u"hra.example"_s,
         u"8080"_s},
        {"an empty host and a port beyond the range", "[connection]\nhostname=\nport=70000\n",
         u""_s, u"65535"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory, so the file of the case before must go. They share the
        // dialog as well: the empty host of the last case has to replace the hra.example loaded
        // before it.
        QFile::remove(fileName());
        if (c.file)
            writeFile(*c.file);
        options.LoadSettings(fileName());
        EXPECT_EQ(options.E_hostname->text(), c.host);
        EXPECT_EQ(options.SE_Port->text(), c.port);
        // Loading creates no file.
        EXPECT_EQ(QFile::exists(fileName()), c.file.has_value());
    }
}

TEST_F(TF_OptionsTest, SavingWritesTheFieldsAsTheyStand)
{
    options.E_hostname->setText(u" server s mezerou "_s);
    options.SE_Port->setValue(2048);
    options.SaveSettings(fileName());
    // The spaces around the host survive, lines end in CRLF, and a blank line closes the section.
    EXPECT_EQ(readFile(), "[connection]\r\nhostname= server s mezerou \r\nport=2048\r\n\r\n");
    EXPECT_EQ(options.connectionSettings().host, u" server s mezerou "_s);
    EXPECT_EQ(options.connectionSettings().port, 2048);
}

TEST_F(TF_OptionsTest, FailuresOfTheFileReachTheCaller)
{
    // A directory in the file's place makes both opening for reading and opening for writing fail,
    // whatever rights the user running the tests has.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"config.ini"_s));
    EXPECT_THROW(options.LoadSettings(fileName()), Failure);
    EXPECT_THROW(options.SaveSettings(fileName()), Failure);
    // A failed load leaves the host field as it was.
    EXPECT_EQ(options.E_hostname->text(), u"E_hostname"_s);
}
