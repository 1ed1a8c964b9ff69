#include "autopilot/autopilotstepper.h"
#include "base/failure.h"
#include "best/bestautopilot.h"
#include "best/routesearch.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "game/replyreader.h"
#include "match/matchgame.h"
#include "support/boardtext.h"
#include "support/modelfreerule.h"
#include "support/printers.h"
#include "support/storetransport.h"
#include "support/variantreferee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <string_view>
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

// Plays the game out, at most the given number of steps; the moves sent.
std::vector<TMove> playOut(TwistedServer &server, BestAutopilot &best, std::vector<TMove> &sent,
                           int steps = 200)
{
    for (int i = 0; i < steps && server.state.GameId > 0; ++i) {
        const std::size_t before = sent.size();
        best.step();
        if (sent.size() == before)
            break;
    }
    return sent;
}

// What the replies show corrects the model, and the game goes on by it: a wall it did not
// know is never walked into again, moves that cost two are counted as such, and a rival that
// stays at home is no rival.
TEST(BestAutopilot, LearnsFromRepliesThatTheModelDidNotPredict)
{
    for (const Twist twist :
         {Twist::none, Twist::hiddenWalls, Twist::doubleCost, Twist::rivalStaysHome}) {
        SCOPED_TRACE(static_cast<int>(twist));
        TwistedServer server = twisted(twist);
        server.state.MovesLeft = 34;
        std::vector<TMove> sent;
        std::vector<TPoint> refusedFrom;
        BestAutopilot best(server.state, [&](TMove move) {
            const TPoint from = server.state.PlayerPos;
            sent.push_back(move);
            server.send(move);
            if (server.state.PlayerPos == from)
                refusedFrom.push_back(from);
        });
        playOut(server, best, sent);
        EXPECT_LE(refusedFrom.size(), twist == Twist::hiddenWalls ? 1u : 0u);
        EXPECT_EQ(best.moveRules().moveCost(), twist == Twist::doubleCost ? 2 : 1);
        // Everything fetched came home.
        EXPECT_EQ(server.state.Carried, 0);
        // The 8, the 20 and the 10 fit into 34 moves, but of cost two only the 10 and the 8.
        EXPECT_EQ(server.state.Delivered, twist == Twist::doubleCost ? 18 : 38);
    }
}

// Moves made by hand between two steps: the route is searched again from where the player
// stands, and the game still brings home all that it can from there.
TEST(BestAutopilot, AMoveByHandReplacesTheRoute)
{
    for (const int byHand : {1, 2, 5}) {
        SCOPED_TRACE(byHand);
        TwistedServer server = twisted(Twist::none);
        std::vector<TMove> sent;
        BestAutopilot best(server.state, [&](TMove move) {
            sent.push_back(move);
            server.send(move);
        });
        best.step();
        for (int i = 0; i < byHand; ++i)
            server.send(TMove::dolu);
        const std::optional<std::int32_t> optimum = optimumWithoutRival(server.state);
        playOut(server, best, sent);
        EXPECT_EQ(server.state.Delivered, optimum);
    }
}

// The search of a step that runs out of work is no reason to stop searching: only a search that
// ran to its end lets the next steps follow its route without one.
TEST(BestAutopilot, SearchesAgainAfterAStepWhoseSearchRanOutOfWork)
{
    int cutSteps = 0;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        VariantReferee referee(seed, 20, 40, false, {});
        BestAutopilot best(referee.state(), [&](TMove move) { referee.move(move); });
        std::uint64_t lastWork = 0;
        while (!referee.over()) {
            best.step();
            if (lastWork >= BestAutopilot::StepWork) {
                ++cutSteps;
                EXPECT_GT(best.lastStepWork(), 0u);
            }
            lastWork = best.lastStepWork();
            if (!best.idleReason().isEmpty())
                break;
        }
    }
    EXPECT_GT(cutSteps, 0);
}

// Twenty treasures against a rival are more than a step's work finds the best route over, under
// the prediction and under each rule that fits as well: the searches stop at their shares. Beyond
// them go only the rival's walks along the route and each search's last node. The rules that fit
// as well share HedgeWork by their weights: a single one gets OneHedgeWork, no more and no less,
// and where the likeliest weighs four times the others together, they get a fifth of it at most.
TEST(BestAutopilot, KeepsEachStepWithinItsWorkAgainstARival)
{
    std::uint64_t most = 0;
    std::uint64_t mostWithOneRuleBeside = 0;
    std::uint64_t mostWithOneLikeliest = 0;
    for (const NamedVariant &variant : ruleVariants())
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            VariantReferee referee(seed, 20, 100, true, variant.rules);
            BestAutopilot best(referee.state(), [&](TMove move) { referee.move(move); });
            while (!referee.over() && (best.step(), best.idleReason().isEmpty())) {
                const std::uint64_t work = best.lastStepWork();
                most = std::max(most, work);
                const std::vector<RivalAlternative> beside =
                    best.rivalPredictor().alternatives(best.model()->rivalRule());
                std::int64_t weight = 0;
                std::int64_t likeliest = 0;
                for (const RivalAlternative &alternative : beside) {
                    weight += alternative.weight;
                    likeliest = std::max(likeliest, alternative.weight);
                }
                if (beside.size() == 1)
                    mostWithOneRuleBeside = std::max(mostWithOneRuleBeside, work);
                else if (beside.size() > 1 && likeliest >= 4 * (weight - likeliest))
                    mostWithOneLikeliest = std::max(mostWithOneLikeliest, work);
            }
        }
    const std::uint64_t beyond = BestAutopilot::StepWork / 10;
    EXPECT_LE(most, BestAutopilot::StepWork + BestAutopilot::HedgeWork + beyond);
    EXPECT_GT(mostWithOneRuleBeside, BestAutopilot::StepWork + BestAutopilot::OneHedgeWork / 2);
    EXPECT_LE(mostWithOneRuleBeside,
              BestAutopilot::StepWork + BestAutopilot::OneHedgeWork + beyond);
    EXPECT_GT(mostWithOneLikeliest, BestAutopilot::StepWork + BestAutopilot::OneHedgeWork / 2);
    EXPECT_LE(mostWithOneLikeliest, BestAutopilot::StepWork + BestAutopilot::OneHedgeWork +
                                        BestAutopilot::HedgeWork / 5 + beyond);
}

// A new game id starts the rival's fit over: no turn of the last game counts in the new one,
// and the rule that foresaw all of them leads it.
TEST(BestAutopilot, StartsTheRivalsFitOverOnANewGameLedByTheRuleSeenLast)
{
    const VariantRules collecting{.collectsAll = true};
    std::optional<VariantReferee> referee(std::in_place, 3, 10, 100, true, collecting);
    TGameState state = referee->state();
    BestAutopilot best(state, [&](TMove move) {
        referee->move(move);
        state = referee->state();
    });
    while (!referee->over() && (best.step(), best.idleReason().isEmpty())) {
    }
    referee.emplace(4, 10, 100, true, collecting);
    state = referee->state();
    state.GameId = 2;
    best.step();
    const RivalPredictor &predictor = best.rivalPredictor();
    EXPECT_TRUE(predictor.family().front().collectsAll);
    EXPECT_EQ(std::count(predictor.misses().begin(), predictor.misses().end(), 0u),
              static_cast<std::ptrdiff_t>(predictor.misses().size()));
}

TEST(BestAutopilot, SendsNothingAndSaysWhyWhereNoMoveIsWorthIt)
{
    const struct
    {
        const char *name;
        std::int32_t gameId;
        std::int32_t movesLeft;
        TPoint player;
        const QString &reason;
    } cases[] = {
        {"game over", -1, 40, {0, 0}, BestGameOverText},
        {"no moves left", 3, 0, {0, 0}, BestGameOverText},
        {"off the board", 3, 40, {10, 0}, BestOffBoardText},
        // Two moves cannot bring a treasure home.
        {"too few moves", 3, 2, {0, 0}, BestNothingToFetchText},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TwistedServer server = twisted(Twist::none);
        server.state.GameId = row.gameId;
        server.state.MovesLeft = row.movesLeft;
        server.state.PlayerPos = row.player;
        int sent = 0;
        BestAutopilot best(server.state, [&](TMove) { ++sent; });
        best.step();
        EXPECT_EQ(sent, 0);
        EXPECT_EQ(best.idleReason(), row.reason);
    }
}

// Against rivals that play by other rules, the game that brings most: more than the greedy
// autopilot under each rule, and than a strategy that needs no model over all of them.
TEST(BestAutopilot, OutplaysTheOtherStrategiesUnderOtherRules)
{
    std::int64_t allBest = 0;
    std::int64_t allModelFree = 0;
    for (const NamedVariant &variant : ruleVariants()) {
        SCOPED_TRACE(variant.name);
        std::int64_t best = 0;
        std::int64_t modelFree = 0;
        std::int64_t greedy = 0;
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            VariantReferee bestGame(seed, 10, 100, true, variant.rules);
            BestAutopilot autopilot(bestGame.state(), [&](TMove move) { bestGame.move(move); });
            while (!bestGame.over() && (autopilot.step(), autopilot.idleReason().isEmpty())) {
            }
            best += bestGame.over() ? bestGame.delivered() : bestGame.state().Delivered;

            VariantReferee modelFreeGame(seed, 10, 100, true, variant.rules);
            while (!modelFreeGame.over())
                if (const std::optional<TMove> move = modelFreeMove(modelFreeGame.state()))
                    modelFreeGame.move(*move);
                else
                    break;
            modelFree +=
                modelFreeGame.over() ? modelFreeGame.delivered() : modelFreeGame.state().Delivered;

            VariantReferee greedyGame(seed, 10, 100, true, variant.rules);
            TAutopilotPhase phase = TAutopilotPhase::apChooseTarget;
            std::optional<std::vector<TMove>> path;
            std::optional<std::vector<TPoint>> plan;
            bool moved = true;
            AutopilotStepper stepper(greedyGame.state(), phase, path, plan, [&](TMove move) {
                moved = true;
                greedyGame.move(move);
            });
            try {
                while (moved && !greedyGame.over()) {
                    moved = false;
                    stepper.step(false);
                }
            } catch (const Failure &) {
            }
            greedy += greedyGame.over() ? greedyGame.delivered() : greedyGame.state().Delivered;
        }
        // A dozen games are too few for the mean of each rule alone.
        EXPECT_GE(best * 100, modelFree * 95);
        EXPECT_GT(best, greedy);
        allBest += best;
        allModelFree += modelFree;
    }
    EXPECT_GT(allBest, allModelFree);
}

// The first move the best strategy makes on the board, the rival starting at its home unless
// told otherwise.
TMove firstMove(std::initializer_list<std::string_view> rows, TPoint home, TPoint rivalHome,
                std::int32_t moves, std::optional<TPoint> rival = std::nullopt)
{
    TGameState state;
    state.GameId = 1;
    state.MovesLeft = moves;
    state.Board = boardFromRows(rows);
    state.HomePos = home;
    state.PlayerPos = home;
    state.HasRival = true;
    state.RivalHomePos = rivalHome;
    state.RivalPos = rival.value_or(rivalHome);
    std::vector<TMove> sent;
    BestAutopilot best(state, [&](TMove move) { sent.push_back(move); });
    best.step();
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? TMove::nahoru : sent.front();
}

// Ten moves fetch one of the two treasures on the left and at the bottom. Our server's rival
// takes its 1 and delivers it first and comes too late for either; aiming otherwise (at value,
// at the most valuable, near the player) it takes the upper one first. Where the prediction
// finds the two alike or the upper one worth a little more, the rules that fit as well decide;
// where it finds the upper one worth a third more, the prediction outweighs them.
TEST(BestAutopilot, WeighsTheRulesThatFitAsWellBesideThePrediction)
{
    const struct
    {
        const char *name;
        std::string_view upper;
        TMove expected;
    } cases[] = {
        {"alike", "30 . . . . 1", TMove::doprava},
        {"the upper worth a little more", "32 . . . . 1", TMove::doprava},
        {"the upper worth more", "40 . . . . 1", TMove::nahoru},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(firstMove({row.upper, "", "", "", "", ". . . . . 30"}, {0, 5}, {4, 0}, 10),
                  row.expected);
    }
}

// As above with fourteen moves, but every rule walks the rival two cells left before our
// server's turns down to its 1: what tells the rules apart is their whole walk, not its start.
TEST(BestAutopilot, WeighsTheRulesThatPartFromThePredictionOnlyLater)
{
    EXPECT_EQ(
        firstMove({"30", ". . . . 1", "", "", "", "", "", ". . . . . . . 30"}, {0, 7}, {6, 0}, 14),
        TMove::doprava);
}

// Thirteen moves fetch the 15 or the 20. Whatever the rival aims at, it takes a 1 and walks
// home over the 20 before the player reaches it; with a 1 in the second row our server's rule
// takes that one and the rules aiming at value the top row's. Collecting everything, aiming as
// our server's (first case) or at value per distance (second), it would take the top row's
// other treasure next and come too late. The rules part only once the route to the 15 is done,
// so each weighs as the first that walked alike: the two moves come to the same, and the
// route's stands.
TEST(BestAutopilot, WeighsRulesThatPlayTheRouteOutAlikeAsTheFirstOfThem)
{
    const struct
    {
        const char *name;
        std::string_view top;
        std::string_view second;
    } cases[] = {
        {"as the prediction", ". . . . . 1 1", ""},
        {"as the rule aiming at value", ". . . . . 12 1", ". . . . . . . . . 1"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(firstMove({row.top, row.second, ". . . . . . 20", "15"}, {0, 2}, {6, 3}, 13,
                            TPoint{9, 0}),
                  TMove::dolu);
    }
}

// Where no rule tells the moves apart the route's stands: the first of the moves that shorten
// its walk, not a detour that comes to the same.
TEST(BestAutopilot, OfMovesEqualUnderEveryRuleTakesTheRoutes)
{
    const struct
    {
        const char *name;
        TPoint home;
        std::string_view row;
        TMove expected;
    } cases[] = {
        {"right or down", {0, 0}, ". . . 10", TMove::doprava},
        {"straight down", {5, 0}, ". . . . . 10", TMove::dolu},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(firstMove({"", "", "", row.row, "", "", "", "", ". . . . . . . . . 1"}, row.home,
                            {9, 9}, 40),
                  row.expected);
    }
}

} // namespace
