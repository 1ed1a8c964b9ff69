#include "best/bestautopilot.h"
#include "best/routesearch.h"
#include "base/failure.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "game/replyreader.h"
#include "match/matchgame.h"
#include "support/boardtext.h"
#include "support/printers.h"
#include "support/storetransport.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

namespace {

const QString Host = QStringLiteral("127.0.0.1");

// poklady-server's boards, played by its own rules: each game brings home its optimum.
TEST(BestAutopilot, DeliversEveryBoardsOptimumWithoutARival)
{
    const struct
    {
        int treasures;
        std::int32_t moves;
    } classes[] = {{8, 100}, {8, 30}, {10, 40}};
    for (const auto &boardClass : classes) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << boardClass.treasures << " treasures, "
                                            << boardClass.moves << " moves, seed " << seed);
            const server::GameSettings settings{seed, boardClass.moves, boardClass.treasures,
                                                false};
            StoreTransport board(settings);
            TGameState start;
            const HttpBody body = board.get(startUrl(Host, 1));
            applyReply(start, decodeBody(body.bytes, body.contentType));
            StoreTransport game(settings);
            const GameResult result = playGame(game, {Host, 1, MatchStrategy::best});
            EXPECT_NE(result.ending, GameEnding::failure) << result.reason.toStdString();
            EXPECT_EQ(result.delivered, optimumWithoutRival(start));
        }
    }
}

TEST(BestAutopilot, BeatsTheGreedyAutopilotAgainstTheRival)
{
    int best = 0;
    int greedy = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const server::GameSettings settings{seed, 100, 10, true};
        StoreTransport bestGame(settings);
        StoreTransport greedyGame(settings);
        best += playGame(bestGame, {Host, 1, MatchStrategy::best}).delivered;
        greedy += playGame(greedyGame, {Host, 1, MatchStrategy::greedy}).delivered;
    }
    EXPECT_GT(best, greedy * 5 / 4);
}

enum class Twist { none, hiddenWalls, doubleCost, rivalStaysHome };

// A server by our rules but for one twist the model does not know. A move it refuses changes
// nothing; the end of the game shows as GameId -1.
struct TwistedServer
{
    void send(TMove move)
    {
        const TPoint next = movedBy(state.PlayerPos, move);
        if (!isOnBoard(next) || cellAt(state.Board, next).Kind == TCellKind::ckWall ||
            (twist == Twist::hiddenWalls && hiddenWalls.contains({next.X, next.Y})))
            return;
        state.MovesLeft -= twist == Twist::doubleCost ? 2 : 1;
        state.PlayerPos = next;
        TCell &cell = cellAt(state.Board, next);
        if (cell.Kind == TCellKind::ckTreasure) {
            state.Carried += cell.Value;
            cell.Kind = TCellKind::ckEmpty;
        }
        if (next == state.HomePos) {
            state.Delivered += state.Carried;
            state.Carried = 0;
        }
        bool treasureLeft = false;
        for (const auto &column : state.Board)
            for (const TCell &c : column)
                treasureLeft = treasureLeft || c.Kind == TCellKind::ckTreasure;
        if (state.MovesLeft <= 0 || (!treasureLeft && state.Carried == 0))
            state.GameId = -1;
    }

    TGameState state;
    Twist twist;
    std::set<std::pair<int, int>> hiddenWalls;
};

TwistedServer twisted(Twist twist)
{
    TwistedServer server;
    server.twist = twist;
    TGameState &state = server.state;
    state.GameId = 3;
    state.MovesLeft = 40;
    state.Board = boardFromRows({
        ". . . 10",
        ". X X X",
        ". . . .",
        "8 . . . . . . . .",
        ". . . . . 20",
    });
    state.HomePos = {0, 0};
    state.PlayerPos = {0, 0};
    // The cell the best strategy's fourth move would enter, past the 10, turns out a wall.
    if (twist == Twist::hiddenWalls) {
        TwistedServer probe = server;
        probe.twist = Twist::none;
        BestAutopilot best(probe.state, [&](TMove move) {
            const TPoint next = movedBy(probe.state.PlayerPos, move);
            server.hiddenWalls = {{next.X, next.Y}};
            probe.send(move);
        });
        for (int i = 0; i < 4; ++i)
            best.step();
    }
    if (twist == Twist::rivalStaysHome) {
        state.HasRival = true;
        state.RivalHomePos = {9, 9};
        state.RivalPos = {9, 9};
    }
    return server;
}

// Plays up to the given number of steps; the moves sent, up to a failure if one comes.
template <typename Step>
std::vector<TMove> play(std::vector<TMove> &sent, int steps, Step step)
{
    try {
        for (int i = 0; i < steps; ++i) {
            const std::size_t before = sent.size();
            step();
            if (sent.size() == before)
                break;
        }
    } catch (const Failure &) {
    }
    return sent;
}

// From the first reply that is not the model's, the game goes on move for move as the greedy
// autopilot plays it from there.
TEST(BestAutopilot, LetsTheModelGoAtTheFirstReplyThatDisagrees)
{
    for (const Twist twist : {Twist::hiddenWalls, Twist::doubleCost, Twist::rivalStaysHome}) {
        SCOPED_TRACE(static_cast<int>(twist));
        TwistedServer server = twisted(twist);
        std::vector<TMove> sent;
        BestAutopilot best(server.state, [&](TMove move) {
            sent.push_back(move);
            server.send(move);
        });
        std::optional<TwistedServer> atFallBack;
        std::size_t movesBefore = 0;
        play(sent, 60, [&] {
            const TwistedServer before = server;
            const std::size_t count = sent.size();
            best.step();
            if (!atFallBack && !best.followsModel()) {
                atFallBack = before;
                movesBefore = count;
            }
        });
        ASSERT_TRUE(atFallBack);
        EXPECT_LE(movesBefore, 4u);

        std::vector<TMove> expected(sent.begin(), sent.begin() + movesBefore);
        TAutopilotPhase phase = atFallBack->state.Carried > 0 ? TAutopilotPhase::apToHome
                                                              : TAutopilotPhase::apChooseTarget;
        std::optional<std::vector<TMove>> path;
        std::optional<std::vector<TPoint>> plan;
        AutopilotStepper stepper(atFallBack->state, phase, path, plan, [&](TMove move) {
            expected.push_back(move);
            atFallBack->send(move);
        });
        play(expected, static_cast<int>(sent.size() - movesBefore), [&] {
            if (atFallBack->state.GameId > 0)
                stepper.step(false);
        });
        EXPECT_GT(sent.size(), movesBefore + 3);
        EXPECT_EQ(sent, expected);
        EXPECT_GT(server.state.Delivered, 0);
    }
}

// One move made by hand between two steps is a reply the model knows; two are not.
TEST(BestAutopilot, KeepsTheModelAfterAMoveMadeByHand)
{
    for (const int byHand : {1, 2}) {
        SCOPED_TRACE(byHand);
        TwistedServer server = twisted(Twist::none);
        BestAutopilot best(server.state, [&](TMove move) { server.send(move); });
        best.step();
        for (int i = 0; i < byHand; ++i)
            server.send(TMove::dolu);
        best.step();
        EXPECT_EQ(best.followsModel(), byHand == 1);
    }
}

TEST(BestAutopilot, SendsNothingOnceTheGameIsOverOrNothingIsWorthAMove)
{
    TwistedServer server = twisted(Twist::doubleCost);
    int sent = 0;
    BestAutopilot best(server.state, [&](TMove) { ++sent; });
    server.state.GameId = -1;
    best.step();
    server.state.GameId = 3;
    // Two moves cannot bring a treasure home.
    server.state.MovesLeft = 2;
    best.step();
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(best.followsModel());
}

} // namespace
