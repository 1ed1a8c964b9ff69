#include "base/failure.h"
#include "settings/connectionsettings.h"
#include "support/bytes.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

class ConnectionSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name = u"config.ini"_s) const { return m_dir.filePath(name); }

    void writeFile(const QByteArray &content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Start-up loads the file, and closing saves what was loaded: the file after that close.
TEST_F(ConnectionSettingsFile, LoadingAndSavingAgainFollowTheFileRules)
{
    const struct
    {
        const char *name;
        std::optional<QByteArray> file;
        QString host;
        std::int32_t port;
        QByteArray saved;
    } cases[] = {
        {"no file", std::nullopt, u"localhost"_s, 1,
         bytes("[connection]\r\nhostname=localhost\r\nport=1\r\n\r\n")},
        {"empty host", bytes("[connection]\r\nhostname=\r\n"), u""_s, 1,
         bytes("[connection]\r\nhostname=\r\nport=1\r\n\r\n")},
        {"port 0", bytes("[connection]\nport=0"), u"localhost"_s, 1,
         bytes("[connection]\r\nport=1\r\nhostname=localhost\r\n\r\n")},
        {"port 70000", bytes("[connection]\nport=70000"), u"localhost"_s, 65535,
         bytes("[connection]\r\nport=65535\r\nhostname=localhost\r\n\r\n")},
        {"port -5", bytes("[connection]\nport=-5"), u"localhost"_s, 1,
         bytes("[connection]\r\nport=1\r\nhostname=localhost\r\n\r\n")},
        {"port abc", bytes("[connection]\nport=abc"), u"localhost"_s, 1,
         bytes("[connection]\r\nport=1\r\nhostname=localhost\r\n\r\n")},
        {"port beyond 32 bits", bytes("[connection]\nport=99999999999"), u"localhost"_s, 1,
         bytes("[connection]\r\nport=1\r\nhostname=localhost\r\n\r\n")},
        {"hexadecimal port", bytes("[connection]\nport=0x50"), u"localhost"_s, 80,
         bytes("[connection]\r\nport=80\r\nhostname=localhost\r\n\r\n")},
        {"empty port", bytes("[connection]\nport="), u"localhost"_s, 1,
         bytes("[connection]\r\nport=1\r\nhostname=localhost\r\n\r\n")},
        {"blanks around = and at the ends", bytes("[connection]\n  port  =  8080  \nhostname = h "),
         u"h"_s, 8080, bytes("[connection]\r\nport=8080\r\nhostname=h\r\n\r\n")},
        {"names in other case", bytes("[CONNECTION]\r\nHostName=example\r\n"), u"example"_s, 1,
         bytes("[CONNECTION]\r\nhostname=example\r\nport=1\r\n\r\n")},
        {"two sections", bytes("[connection]\nhostname=a\nport=2\n[connection]\nhostname=b"),
         u"b"_s, 1,
         bytes("[connection]\r\nhostname=a\r\nport=2\r\n\r\n"
               "[connection]\r\nhostname=b\r\nport=1\r\n\r\n")},
        {"comments, lines before the first section and a foreign section",
         bytes("top=1\n;note\n[other]\n;c\nk = v\nplain\n\n[connection]\nport=9"), u"localhost"_s,
         9,
         bytes("[other]\r\nk=v\r\nplain\r\n\r\n"
               "[connection]\r\nport=9\r\nhostname=localhost\r\n\r\n")},
        {"UTF-8 with mark", bytes("\xEF\xBB\xBF[connection]\nhostname=h\xC3\xB4st"), u"hôst"_s, 1,
         bytes("\xEF\xBB\xBF[connection]\r\nhostname=h\xC3\xB4st\r\nport=1\r\n\r\n")},
        {"UTF-16 little-endian",
         bytes("\xFF\xFE[\0c\0o\0n\0n\0e\0c\0t\0i\0o\0n\0]\0\n\0p\0o\0r\0t\0=\0"
               "7\0"),
         u"localhost"_s, 7,
         bytes("\xFF\xFE[\0c\0o\0n\0n\0e\0c\0t\0i\0o\0n\0]\0\r\0\n\0p\0o\0r\0t\0=\0"
               "7\0\r\0\n\0"
               "h\0o\0s\0t\0n\0a\0m\0e\0=\0l\0o\0c\0a\0l\0h\0o\0s\0t\0\r\0\n\0\r\0\n\0")},
        {"UTF-16 big-endian",
         bytes("\xFE\xFF\0[\0c\0o\0n\0n\0e\0c\0t\0i\0o\0n\0]\0\n\0p\0o\0r\0t\0=\0"
               "7"),
         u"localhost"_s, 7,
         bytes("\xFE\xFF\0[\0c\0o\0n\0n\0e\0c\0t\0i\0o\0n\0]\0\r\0\n\0p\0o\0r\0t\0=\0"
               "7\0\r\0\n"
               "\0h\0o\0s\0t\0n\0a\0m\0e\0=\0l\0o\0c\0a\0l\0h\0o\0s\0t\0\r\0\n\0\r\0\n")},
        {"no mark, a character from 0x80 to 0xFF", bytes("[connection]\nhostname=caf\xE9\x80"),
         u"café€"_s, 1, bytes("[connection]\r\nhostname=caf\xE9\x80\r\nport=1\r\n\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        if (c.file)
            writeFile(*c.file);

        const ConnectionSettings loaded = loadConnectionSettings(path());
        EXPECT_EQ(loaded.host, c.host);
        EXPECT_EQ(loaded.port, c.port);
        EXPECT_EQ(QFile::exists(path()), c.file.has_value()) << "loading creates no file";

        saveConnectionSettings(path(), loaded);
        EXPECT_EQ(readFile(), c.saved);
    }
}

TEST_F(ConnectionSettingsFile, SavingWritesTheFieldsAsGiven)
{
    saveConnectionSettings(path(), {u" host\t"_s, 70000});
    EXPECT_EQ(readFile(), bytes("[connection]\r\nhostname= host\t\r\nport=70000\r\n\r\n"));

    saveConnectionSettings(path(), {u"h"_s, -5});
    EXPECT_EQ(readFile(), bytes("[connection]\r\nhostname=h\r\nport=-5\r\n\r\n"));

    const ConnectionSettings loaded = loadConnectionSettings(path());
    EXPECT_EQ(loaded.host, u"h"_s);
    EXPECT_EQ(loaded.port, 1);
}

TEST_F(ConnectionSettingsFile, SavingReadsTheFileAfreshAndKeepsItsPermissions)
{
    writeFile(bytes("[connection]\nhostname=a\n"));
    const ConnectionSettings loaded = loadConnectionSettings(path());
    writeFile(bytes("[connection]\nhostname=a\n[added]\nk=v\n"));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), permissions));

    saveConnectionSettings(path(), loaded);

    EXPECT_EQ(readFile(),
              bytes("[connection]\r\nhostname=a\r\nport=1\r\n\r\n[added]\r\nk=v\r\n\r\n"));
    EXPECT_EQ(QFile::permissions(path()), permissions | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(ConnectionSettingsFile, FailuresNameTheFullPathAndTheSystemReason)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"folder/config.ini"_s));
    writeFile("x");
    const QString blocked = path(u"config.ini/config.ini"_s);
    const QString folder = path(u"folder/config.ini"_s);
    const QString missing = path(u"missing/config.ini"_s);
    const auto native = [](const QString &p) { return QDir::toNativeSeparators(p); };

    const struct
    {
        const char *name;
        std::function<void()> action;
        QString text;
    } cases[] = {
        {"loading a folder", [&] { loadConnectionSettings(folder); },
         "Soubor \"" + native(folder) + "\" nelze otevřít. file to open is a directory"},
        {"saving over a folder",
         [&] {
             saveConnectionSettings(folder, {u"h"_s, 1});
         },
         "Soubor \"" + native(folder) + "\" nelze otevřít. file to open is a directory"},
        {"saving below a file",
         [&] {
             saveConnectionSettings(blocked, {u"h"_s, 1});
         },
         "Soubor \"" + native(blocked) + "\" nelze vytvořit. Not a directory"},
        {"saving into a missing folder",
         [&] {
             saveConnectionSettings(missing, {u"h"_s, 1});
         },
         "Soubor \"" + native(missing) + "\" nelze vytvořit. No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            ADD_FAILURE() << "no failure";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.text(), c.text);
        }
    }
}

#ifdef Q_OS_UNIX
// A file size limit stops the write in the middle, also for root.
TEST_F(ConnectionSettingsFile, ASaveStoppedInTheMiddleLeavesTheOldFileWhole)
{
    const QByteArray old = bytes("[connection]\r\nhostname=old\r\nport=1\r\n\r\n");
    writeFile(old);

    struct SizeLimit
    {
        SizeLimit()
        {
            getrlimit(RLIMIT_FSIZE, &previous);
            rlimit limit = previous;
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        }
        ~SizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previousHandler);
        }
        rlimit previous{};
        void (*previousHandler)(int) = nullptr;
    };

    std::optional<QString> failure;
    {
        const SizeLimit limit;
        try {
            saveConnectionSettings(path(), {QString(100000, u'h'), 1});
        } catch (const Failure &f) {
            failure = f.text();
        }
    }
    EXPECT_EQ(failure,
              "Soubor \"" + QDir::toNativeSeparators(path()) + "\" nelze vytvořit. File too large");
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"config.ini"_s});
}
#endif

} // namespace
