#include "base/failure.h"
#include "dialog/tf_options.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TF_OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString fileName() const { return m_dir.filePath(u"config.ini"_s); }

    void writeFile(const QByteArray &content) const
    {
        QFile file(fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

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
    EXPECT_EQ(options.SE_Port->text(), u"1"_s);
    EXPECT_EQ(options.SE_Port->minimum(), 1);
    EXPECT_EQ(options.SE_Port->maximum(), 65535);
    EXPECT_FALSE(options.isVisible());
}

TEST_F(TF_OptionsTest, LoadingPutsTheFilesSettingsIntoTheFields)
{
    const struct
    {
        const char *name;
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
    EXPECT_EQ(readFile(), "[connection]\r\nhostname= server s mezerou \r\nport=2048\r\n\r\n");
    EXPECT_EQ(options.connectionSettings().host, u" server s mezerou "_s);
    EXPECT_EQ(options.connectionSettings().port, 2048);
}

TEST_F(TF_OptionsTest, FailuresOfTheFileReachTheCaller)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"config.ini"_s));
    EXPECT_THROW(options.LoadSettings(fileName()), Failure);
    EXPECT_THROW(options.SaveSettings(fileName()), Failure);
    EXPECT_EQ(options.E_hostname->text(), u"E_hostname"_s);
}
