/*
 * Plays a game while saving it to a temporary folder, then reads the folder back and expects the
 * replay to give the result of the live game. playSaved does the playing: its observer stores the
 * reply, then the move that asked for it, and notes how the reply began, which leaves the tests a
 * separate list to hold the saved game against. The later tests write files of the folder by hand,
 * to show how a failure noted in the manifest comes back and which folders are refused with what
 * text.
 */
#include "match/gamerecord.h"
#include "match/matchgame.h"
#include "match/replay.h"
#include "match/replyarchive.h"

#include "base/failure.h"
#include "support/printers.h"
#include "support/storetransport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Left into the edge, then up into it: the server refuses some of these.
class EdgeWalker : public ExternalPlayer
{
public:
    // The reply is ignored, so the sequence does not depend on the server's answers. m_sent counts
    // the moves handed out, refused ones included: 0 to 11 give doleva, 12 to 23 give nahoru, and
    // the next call returns no move.
    std::optional<TMove> move(const HttpBody &) override
    {
        if (m_sent >= 24)
            return std::nullopt;
        return m_sent++ < 12 ? TMove::doleva : TMove::nahoru;
    }

private:
    int m_sent = 0;
};

// Plays a game on the server's rules and saves it as --save does.
GameResult playSaved(const QString &dir, GameSetup setup, std::vector<QString> &outcomes)
{
    StoreTransport transport({7, 100, 10, true});
    ReplyArchive archive(dir, 1);
    // The record writes into the folder the archive names, so the archive has to come first;
    // replies and moves then lie side by side.
    GameRecord record(archive.folder());
    const GameResult result = playGame(transport, setup, [&](const ReplySeen &seen) {
        archive.save(seen.reply.bytes);
        record.addRequest(seen.move);
        // Five bytes are enough to tell a refusal, which starts with "Chyba", from another reply.
        outcomes.push_back(QString::fromUtf8(seen.reply.bytes.left(5)));
    });
    record.writeManifest({{"contentType", "text/plain; charset=UTF-8"}});
    return result;
}

void expectSameResult(const GameResult &replayed, const GameResult &played)
{
    EXPECT_EQ(replayed.gameId, played.gameId);
    EXPECT_EQ(replayed.moves, played.moves);
    EXPECT_EQ(replayed.carried, played.carried);
    EXPECT_EQ(replayed.delivered, played.delivered);
    EXPECT_EQ(replayed.ending, played.ending);
    EXPECT_EQ(replayed.reason, played.reason);
    EXPECT_EQ(replayed.optimum, played.optimum);
    EXPECT_EQ(replayed.rivalDelivered, played.rivalDelivered);
}

TEST(GameRecord, KeepsEachRefusedMoveBesideItsReplyAndReplaysTheSameGame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EdgeWalker walker;
    std::vector<QString> outcomes;
    const GameResult played =
        playSaved(dir.path(), {QStringLiteral("h"), 1, MatchStrategy::greedy, &walker}, outcomes);
    const SavedGame saved = readSavedGame(QDir(dir.path()).filePath(QStringLiteral("game-0001")));
    // Asserted and not just expected, because front() and the indexing below would go out of
    // bounds on a shorter list.
    ASSERT_EQ(saved.replies.size(), outcomes.size());
    ASSERT_EQ(saved.requests.size(), outcomes.size());
    // The first request is the start, which carries no move, so the moves begin at index 1.
    EXPECT_EQ(saved.requests.front(), std::nullopt);
    int refused = 0;
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
        EXPECT_EQ(saved.requests[i], i <= 12 ? TMove::doleva : TMove::nahoru) << i;
        refused += outcomes[i] == QStringLiteral("Chyba");
    }
    // With no refusal at all, the test would pass without having shown anything about refused
    // moves.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(saved.replies.front().contentType, "text/plain; charset=UTF-8");
    expectSameResult(replayGame(saved, {}), played);
}

TEST(GameRecord, ReplaysAStrategysGameToItsEnd)
{
    QTemporaryDir dir;
    std::vector<QString> outcomes;
    const GameResult played =
        playSaved(dir.path(), {QStringLiteral("h"), 1, MatchStrategy::greedy}, outcomes);
    ASSERT_EQ(played.ending, GameEnding::gameOver);
    std::size_t shown = 0;
    const GameResult replayed =
        replayGame(readSavedGame(QDir(dir.path()).filePath(QStringLiteral("game-0001"))),
                   [&](const ReplySeen &) { ++shown; });
    EXPECT_EQ(shown, outcomes.size());
    expectSameResult(replayed, played);
}

TEST(GameRecord, AFailedGameEndsAgainWithItsReason)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("game-0001"));
    {
        EdgeWalker walker;
        std::vector<QString> outcomes;
        playSaved(dir.path(), {QStringLiteral("h"), 1, MatchStrategy::greedy, &walker}, outcomes);
        // The temporary record is destroyed at the end of the statement, before the test opens
        // moves.txt itself. The ending "chyba" and its message are what the replay gives back as
        // GameEnding::failure and the reason.
        GameRecord(folder).writeManifest(
            {{"result", {{"ending", "chyba"}, {"message", "Bot neodpověděl do 5 ms."}}}});
    }
    // The record was opened afresh: only the manifest is kept, the moves start over.
    QFile moves(QDir(folder).filePath(QStringLiteral("moves.txt")));
    ASSERT_TRUE(moves.open(QIODevice::ReadWrite));
    EXPECT_EQ(moves.size(), 0);
    moves.write("start\nL\n");
    // Closing flushes the two buffered lines to the file before readSavedGame reads it.
    moves.close();
    const GameResult replayed = replayGame(readSavedGame(folder), {});
    EXPECT_EQ(replayed.ending, GameEnding::failure);
    EXPECT_EQ(replayed.reason, QStringLiteral("Bot neodpověděl do 5 ms."));
    EXPECT_EQ(replayed.gameId, 1);
}

TEST(GameRecord, RefusesFoldersWithoutAGamesMoves)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("old"));
    // Opening a temporary QFile for writing is enough to create an empty reply, and its destructor
    // closes it. This folder gets a reply but no moves.txt.
    QFile(root.filePath(QStringLiteral("old/reply-0001.txt"))).open(QIODevice::WriteOnly);
    const auto folder = [&root](const char *name, const QByteArray &moves, bool withReply) {
        root.mkpath(QString::fromUtf8(name));
        QFile file(root.filePath(QStringLiteral("%1/moves.txt").arg(name)));
        file.open(QIODevice::WriteOnly);
        file.write(moves);
        if (withReply)
            QFile(root.filePath(QStringLiteral("%1/reply-0001.txt").arg(name)))
                .open(QIODevice::WriteOnly);
    };
    folder("bad", "start\nX\n", true);
    // Moves without the start that asked for the first reply, or no reply at all.
    folder("headless", "L\nD\n", true);
    folder("unanswered", "start\n", false);
    const struct
    {
        QString folder;
        QString error;
    } cases[] = {
        {root.filePath(QStringLiteral("none")),
         QStringLiteral("Složka %1 neexistuje.").arg(root.filePath(QStringLiteral("none")))},
        {root.filePath(QStringLiteral("old")),
         QStringLiteral("Složka %1 neobsahuje tahy hry (moves.txt); takové ukládá poklady-match "
                        "--save.")
             .arg(root.filePath(QStringLiteral("old")))},
        {root.filePath(QStringLiteral("bad")),
         QStringLiteral("Soubor %1 obsahuje neznámý tah „X“.")
             .arg(root.filePath(QStringLiteral("bad/moves.txt")))},
        {root.filePath(QStringLiteral("headless")),
         QStringLiteral("Složka %1 neobsahuje začátek hry.")
             .arg(root.filePath(QStringLiteral("headless")))},
        {root.filePath(QStringLiteral("unanswered")),
         QStringLiteral("Složka %1 neobsahuje začátek hry.")
             .arg(root.filePath(QStringLiteral("unanswered")))},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.folder.toStdString());
        try {
            readSavedGame(row.folder);
            // Reached only when nothing was thrown; without it, a folder that was read after all
            // would pass.
            ADD_FAILURE() << "read";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.text(), row.error);
        }
    }
}

} // namespace
