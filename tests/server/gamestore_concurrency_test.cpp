/*
 * Many threads play random games against one shared GameStore, to show that concurrent requests
 * neither mix games up nor lose one too early. Requests go straight to handleRequest, with no
 * network between, and applyReply turns each reply into the client's state. playGame compares
 * every reply with the state before the move and notes the outcome in its thread's own PlayLog.
 * The tests join the threads first and then check ids and counts across the logs.
 */
#include "game/replyreader.h"
#include "server/gamestore.h"
#include "server/requesthandler.h"
#include "support/printers.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace server;

constexpr int Threads = 16;
constexpr int GamesPerThread = 6;
constexpr GameSettings Settings{11, 150, 10, true};

QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int valueOnBoard(const TGameState &state)
{
    int value = 0;
    for (const auto &column : state.Board)
        for (const TCell &cell : column)
            value += cell.Kind == TCellKind::ckTreasure ? cell.Value : 0;
    return value;
}

// A move only shifts value between the board, the two carried sums and the two delivered sums, so
// this total must stay what it was at the start: picking up 30 takes 30 off the board and adds 30
// to Carried or RivalCarried.
int valueInPlay(const TGameState &state)
{
    return valueOnBoard(state) + state.Carried + state.Delivered + state.RivalCarried +
           state.RivalDelivered;
}

// What one thread saw: the ids it was given and how its games ended.
struct PlayLog
{
    std::vector<std::int32_t> ids;
    int ended = 0;
    int dropped = 0;
};

// Plays one game by random moves to its end, checking every reply as the client reads it
// against the state before the move. A dropped game counts as an end only when allowed.
void playGame(GameStore &store, std::mt19937 &random, bool mayBeDropped, PlayLog &log)
{
    // A failed ASSERT returns from playGame alone, and the thread goes on with its next game; the
    // missing end then shows in the counts of the log.
    TGameState state;
    ASSERT_EQ(applyReply(state, text(handleRequest(store, "/start", "").body)).outcome,
              ReplyOutcome::Normal);
    log.ids.push_back(state.GameId);
    const int total = valueInPlay(state);
    const std::string prefix = "id=" + std::to_string(state.GameId) + "&pohyb=";

    // Refused moves are expected to leave MovesLeft as it is, so a game of 150 moves can take more
    // than 150 requests; 600 is the limit here.
    for (int request = 0; request < 4 * Settings.moves; ++request) {
        const auto move = static_cast<TMove>(random() % 4);
        const TPoint target = movedBy(state.PlayerPos, move);
        const HttpReply reply = handleRequest(store, "/tah", prefix + moveLetter(move));
        ASSERT_EQ(reply.status, 200);

        // applyReply writes into state, so the old one is copied first.
        const TGameState before = state;
        const ReplyResult result = applyReply(state, text(reply.body));
        switch (result.outcome) {
        case ReplyOutcome::Normal:
            ASSERT_EQ(state.GameId, before.GameId);
            ASSERT_EQ(state.MovesLeft, before.MovesLeft - 1);
            ASSERT_EQ(state.PlayerPos, target);
            ASSERT_GE(state.Delivered, before.Delivered);
            ASSERT_EQ(valueInPlay(state), total);
            break;
        case ReplyOutcome::Error:
            if (mayBeDropped && result.message.endsWith(u"neexistuje.")) {
                ++log.dropped;
                return;
            }
            ASSERT_EQ(result.message, isOnBoard(target) ? u"Chyba: v cestě je zeď."
                                                        : u"Chyba: tah mimo hrací plochu.");
            // The board the client holds must agree with the refusal; cellAt is asked only for a
            // target on the board.
            ASSERT_TRUE(!isOnBoard(target) ||
                        cellAt(state.Board, target).Kind == TCellKind::ckWall);
            break;
        case ReplyOutcome::GameOver: {
            // Carried value counts as delivered when the last move reaches home: 40 delivered and
            // 25 carried give 65 there, 40 elsewhere.
            const std::int32_t delivered =
                before.Delivered + (target == before.HomePos ? before.Carried : 0);
            // Running out of moves goes before running out of treasure when one move brings both.
            const std::string reason = before.MovesLeft == 1
                                           ? "Konec hry: došly tahy. Odneseno: "
                                           : "Konec hry: žádný poklad nezbyl. Odneseno: ";
            ASSERT_TRUE(result.message.toStdString().starts_with(
                reason + std::to_string(delivered) + ", soupeř odnesl: "))
                << result.message.toStdString();
            ++log.ended;
            return;
        }
        case ReplyOutcome::Stopped:
            FAIL() << reply.body;
        }
    }
    FAIL() << "game " << state.GameId << " did not end";
}

TEST(GameStoreConcurrency, KeepsEveryGameByTheRulesWhileManyThreadsPlay)
{
    GameStore store(Settings);
    // Sized before the threads start and never resized, so each thread's reference to its own
    // element stays valid and no lock is needed.
    std::vector<PlayLog> logs(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&store, &log = logs[static_cast<std::size_t>(t)], t] {
            std::mt19937 random(static_cast<std::uint32_t>(t));
            for (int game = 0; game < GamesPerThread; ++game)
                playGame(store, random, false, log);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    std::set<std::int32_t> ids;
    for (const PlayLog &log : logs) {
        EXPECT_EQ(log.ended, GamesPerThread);
        ids.insert(log.ids.begin(), log.ids.end());
    }
    // 96 distinct ids with 1 as the lowest and 96 as the highest leave no gap and no id given
    // twice.
    EXPECT_EQ(ids.size(), std::size_t{Threads * GamesPerThread});
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), Threads * GamesPerThread);
}

TEST(GameStoreConcurrency, HoldsTheLastThousandGamesWhileStartsAndMovesRace)
{
    constexpr int Starters = 4;
    constexpr int StartsEach = 400;
    constexpr int Players = 8;
    GameStore store(Settings);
    std::vector<PlayLog> logs(Players);
    std::vector<std::thread> threads;
    for (int t = 0; t < Starters; ++t) {
        threads.emplace_back([&store] {
            for (int i = 0; i < StartsEach; ++i)
                handleRequest(store, "/start", "");
        });
    }
    for (int t = 0; t < Players; ++t) {
        threads.emplace_back([&store, &log = logs[static_cast<std::size_t>(t)], t] {
            std::mt19937 random(static_cast<std::uint32_t>(100 + t));
            for (int game = 0; game < GamesPerThread; ++game)
                playGame(store, random, true, log);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    int started = Starters * StartsEach;
    for (const PlayLog &log : logs) {
        EXPECT_EQ(log.ended + log.dropped, GamesPerThread);
        started += static_cast<int>(log.ids.size());
    }
    // With 4 * 400 + 8 * 6 = 1648 games started and a Capacity of 1000, say, ids 649 to 1648 are
    // held; the loop tries both sides of that edge.
    const int oldestHeld = started - static_cast<int>(GameStore::Capacity) + 1;
    for (const int id : {1, oldestHeld - 1, oldestHeld, started}) {
        SCOPED_TRACE(id);
        const std::string body =
            handleRequest(store, "/tah", "id=" + std::to_string(id) + "&pohyb=L").body;
        EXPECT_EQ(body.ends_with("neexistuje.\n"), id < oldestHeld) << body;
    }
}

} // namespace
