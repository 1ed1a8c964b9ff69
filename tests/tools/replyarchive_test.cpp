/*
 * Checks that replies are saved byte for byte and that folders holding an earlier run's records
 * are found. The first test plays a game over a scripted transport, saves the reply from the
 * game's callback, and has the poklady-ai program read the file back, once for each character
 * encoding. The second lays out empty files by hand and asks which game folder is already
 * occupied.
 */
#include "match/matchgame.h"
#include "match/replyarchive.h"

#include "base/failure.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Answers the start with one body, and every later request with a failure.
class OneReplyTransport : public HttpTransport
{
public:
    explicit OneReplyTransport(HttpBody body) : m_body(std::move(body)) {}

    // Ignores the address, so the order of the calls alone decides the answer.
    HttpBody get(const QString &) override
    {
        if (m_answered)
            throw Failure(QStringLiteral("no reply left in the script"));
        m_answered = true;
        return m_body;
    }

private:
    HttpBody m_body;
    bool m_answered = false;
};

struct ArchiveCase
{
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique.
    const char *name;
    HttpBody body;
    // How poklady-ai is told to read the file as the client decoded the body.
    QStringList aiOptions;

    // GoogleTest finds this by argument-dependent lookup and shows the name; otherwise it would
    // dump the struct's raw bytes.
    friend void PrintTo(const ArchiveCase &row, std::ostream *os) { *os << row.name; }
};

class ReplyArchiveSaving : public ::testing::TestWithParam<ArchiveCase>
{
};

TEST_P(ReplyArchiveSaving, KeepsTheBodyAsReceivedSoThatPokladyAiReadsItBack)
{
    const ArchiveCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ReplyArchive archive(dir.path(), 1);
    OneReplyTransport transport(c.body);
    // The callback hands over the reply's bytes and not decoded text, which is what keeps the
    // original encoding in the file.
    playGame(transport, {QStringLiteral("h"), 5, MatchStrategy::greedy},
             [&](const ReplySeen &seen) { archive.save(seen.reply.bytes); });

    const QString path = QDir(dir.path()).filePath(QStringLiteral("game-0001/reply-0001.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.body.bytes);

    QProcess ai;
    ai.start(QStringLiteral(POKLADY_AI),
             c.aiOptions + QStringList{QStringLiteral("--no-plan"), path});
    // Reading the exit code and the output is meaningful only once the process has finished.
    ASSERT_TRUE(ai.waitForFinished(60000));
    ASSERT_EQ(ai.exitCode(), 0) << ai.readAllStandardError().toStdString();
    const json report = json::parse(ai.readAllStandardOutput().toStdString());
    EXPECT_EQ(report["outcomes"], json({"error"}));
    EXPECT_EQ(report["messages"], json({"Chyba: é"}));
}

// The same letter é is the single byte E9 in Latin-1 and the pair C3 A9 in UTF-8. Both rows must
// therefore give the same message, the first without an option and the second with --utf8.
INSTANTIATE_TEST_SUITE_P(
    Charsets, ReplyArchiveSaving,
    ::testing::Values(ArchiveCase{"latin1WithoutCharset", {"Chyba: \xE9", "text/plain"}, {}},
                      ArchiveCase{"utf8",
                                  {"Chyba: \xC3\xA9", "text/plain; charset=UTF-8"},
                                  {QStringLiteral("--utf8")}}),
    [](const ::testing::TestParamInfo<ArchiveCase> &row) { return std::string(row.param.name); });

TEST(ReplyArchive, FindsTheFirstGameFolderOfTheRunThatHoldsReplies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // Creates the parent folders and an empty file, so only names and places can count, not
    // contents. The assertion leaves just this lambda, not the whole test.
    const auto put = [&](const char *path) {
        const QString file = root.filePath(QString::fromUtf8(path));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile(file).open(QIODevice::WriteOnly);
    };
    // A folder that does not exist is simply unoccupied, not an error.
    EXPECT_EQ(occupiedGameFolder(root.filePath(QStringLiteral("missing")), 3), std::nullopt);
    // A reply outside any game folder and a folder with only notes must not count. Game 3 is
    // created before game 2, so the answer cannot rest on creation order, and reply 7 shows that
    // the first reply need not be present.
    put("reply-0001.txt");
    put("game-0001/notes.txt");
    put("game-0003/reply-0001.txt");
    put("game-0002/reply-0007.txt");
    // With one game only game-0001 is looked at, so nothing is found. With two, game-0002 comes
    // into range; with five, it still wins over game-0003, and the absent folders 4 and 5 do no
    // harm.
    const struct
    {
        std::int32_t games;
        std::optional<QString> occupied;
    } cases[] = {
        {1, std::nullopt},
        {2, root.filePath(QStringLiteral("game-0002"))},
        {5, root.filePath(QStringLiteral("game-0002"))},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.games);
        EXPECT_EQ(occupiedGameFolder(dir.path(), row.games), row.occupied);
    }
    // A game that ended before its first reply still left its record.
    for (const char *record : {"moves/game-0001/moves.txt", "manifest/game-0001/game.json"}) {
        SCOPED_TRACE(record);
        put(record);
        // Takes the first path component, for example "moves" from "moves/game-0001/moves.txt", so
        // each record is tested alone in a run folder of its own.
        const QString run = root.filePath(QString::fromUtf8(record).section(u'/', 0, 0));
        EXPECT_EQ(occupiedGameFolder(run, 1), QDir(run).filePath(QStringLiteral("game-0001")));
    }
}

} // namespace
