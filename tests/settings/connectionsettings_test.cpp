/*
 * Runs the loading and saving of the connection settings against real files in a temporary folder.
 * A load turns the file into a host and a port, with defaults for absent keys and the port
 * clamped; a save reads the file again, changes these two keys and writes everything back. The
 * checks compare whole files byte by byte, so line ends, key order and foreign sections count as
 * well. Failures arrive as a Failure exception whose text is compared in full, including the
 * reason given by the system.
 */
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

// Each test gets a fixture of its own and with it a fresh folder, which QTemporaryDir removes at
// the end, so files do not leak from one test into the next.
class ConnectionSettingsFile : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name = u"config.ini"_s) const { return m_dir.filePath(name); }

    // Replaces the whole content, since WriteOnly truncates an existing file. A failed assertion
    // returns from this helper only and marks the test as failed.
    void writeFile(const QByteArray &content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // A file that cannot be opened reads as empty, the same as an empty file; a test that has to
    // tell them apart needs QFile::exists.
    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Each case loads as start-up does and saves the result as closing does; saved is the file
// after that close. The store's rules and the port's conversion have their own tables, in
// settingsstore_test.cpp and portrules_test.cpp.
TEST_F(ConnectionSettingsFile, LoadingDefaultsAbsentKeysAndClampsThePortAndSavingWritesThatBack)
{
    const struct
    {
        const char *name;
        // std::nullopt means that there is no file, which differs from a file without content.
        std::optional<QByteArray> file;
        QString host;
        std::int32_t port;
        // A key that the file already has stays in its place and an absent one is appended to the
        // section. This is why port comes before hostname in the cases that start with a port
        // only.
        QByteArray saved;
    } cases[] = {
        {"no file gives both defaults", std::nullopt, u"localhost"_s, 1,
         bytes("[connection]\r\nhostname=localhost\r\nport=1\r\n\r\n")},
        {"an empty host is kept, the default is only for an absent key",
         bytes("[connection]\r\nhostname=\r\n"), u""_s, 1,
         bytes("[connection]\r\nhostname=\r\nport=1\r\n\r\n")},
        {"port 0 is clamped to 1", bytes("[connection]\nport=0"), u"localhost"_s, 1,
         bytes("[connection]\r\nport=1\r\nhostname=localhost\r\n\r\n")},
        {"port 70000 is clamped to 65535", bytes("[connection]\nport=70000"), u"localhost"_s, 65535,
         bytes("[connection]\r\nport=65535\r\nhostname=localhost\r\n\r\n")},
        {"the port is read with the integer reader", bytes("[connection]\nport=0x50"),
         u"localhost"_s, 80, bytes("[connection]\r\nport=80\r\nhostname=localhost\r\n\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The save of the previous case left a file here, and the cases without one have to start
        // without it.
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

// The range is enforced on loading only: 70000 and -5 reach the file as they are, and the -5 comes
// back as 1. The blank and the tab around the host are written too.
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
    // The file changes between load and save, as if another program had written it. The section
    // [added] survives only if the save starts from the present file and not from what was loaded.
    writeFile(bytes("[connection]\nhostname=a\n[added]\nk=v\n"));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), permissions));

    saveConnectionSettings(path(), loaded);

    EXPECT_EQ(readFile(),
              bytes("[connection]\r\nhostname=a\r\nport=1\r\n\r\n[added]\r\nk=v\r\n\r\n"));
    // Qt reports the rights of the current user in addition to those of the owner. The test owns
    // the file, so the two User flags join the ones that were set.
    EXPECT_EQ(QFile::permissions(path()), permissions | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(ConnectionSettingsFile, FailuresNameTheFullPathAndTheSystemReason)
{
    // mkpath makes a folder that is itself called config.ini, so opening it as a file fails. The
    // plain file written next serves as the parent in the path blocked, which can therefore never
    // be created.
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
            // Reached only when the action returns normally; without this line a missing exception
            // would pass unnoticed.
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

    // Lowers the file size limit for as long as the object lives. Both the limit and the signal
    // handler belong to the whole process, so the destructor has to put them back for the checks
    // and tests that follow.
    struct SizeLimit
    {
        SizeLimit()
        {
            getrlimit(RLIMIT_FSIZE, &previous);
            rlimit limit = previous;
            // Only the soft limit is lowered. The hard limit stays, so the old value can be
            // restored without special rights.
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            // By default SIGXFSZ ends the process; when it is ignored, the write fails with an
            // error that the save can report.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        }
        ~SizeLimit()
        {
            // The limit goes back first, so that no write can exceed it once the old handler is
            // active again.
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
            // 100,000 characters are far beyond the 4096 bytes allowed, while the old file fits
            // easily.
            saveConnectionSettings(path(), {QString(100000, u'h'), 1});
        } catch (const Failure &f) {
            failure = f.text();
        }
    }
    EXPECT_EQ(failure,
              "Soubor \"" + QDir::toNativeSeparators(path()) + "\" nelze vytvořit. File too large");
    EXPECT_EQ(readFile(), old);
    // Hidden files are listed too, so a partly written temporary file left in the folder would
    // show up.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"config.ini"_s});
}
#endif

} // namespace
