#include "best/gamemodel.h"
#include "best/rivalpredictor.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "game/replyreader.h"
#include "support/storetransport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

ReplyOutcome fetch(StoreTransport &transport, TGameState &state, const QString &url)
{
    const HttpBody body = transport.get(url);
    return applyReply(state, decodeBody(body.bytes, body.contentType)).outcome;
}

// Random moves on poklady-server's own boards, walls and edges too: every reply is the one the
// model predicts, a refusal where it refuses, "Konec hry" where it ends the game.
TEST(GameModel, PredictsEveryReplyOfTheServer)
{
    const QString host = QStringLiteral("127.0.0.1");
    for (const bool withRival : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (withRival ? ", rival" : ""));
            StoreTransport transport({seed, 150, 8, withRival});
            TGameState state;
            ASSERT_EQ(fetch(transport, state, startUrl(host, 1)), ReplyOutcome::Normal);
            const std::optional<GameModel> model = GameModel::of(state);
            ASSERT_TRUE(model);
            std::optional<ModelState> now = model->read(state);
            ASSERT_TRUE(now);
            EXPECT_EQ(now->rival >= 0, withRival);
            std::mt19937 random(static_cast<std::uint32_t>(seed));
            bool over = false;
            while (!over) {
                const auto move = static_cast<TMove>(random() % 4);
                const ReplyOutcome outcome =
                    fetch(transport, state, moveUrl(host, 1, state.GameId, move));
                if (!model->accepts(now->player, move)) {
                    ASSERT_EQ(outcome, ReplyOutcome::Error);
                    continue;
                }
                const ModelState predicted = model->after(*now, move);
                over = predicted.over;
                ASSERT_EQ(outcome, over ? ReplyOutcome::GameOver : ReplyOutcome::Normal);
                if (!over) {
                    now = model->read(state);
                    ASSERT_EQ(now, predicted);
                }
            }
        }
    }
}

// A model keeps the rival's target between its steps: asked again and again, along walks of
// every rule of the family, and from where a walk led by another rule or with the rival
// elsewhere, it predicts what a model asked once does.
TEST(GameModel, PredictsAsAModelAskedOnceWhenAskedAgainAndAgain)
{
    const RivalPredictor predictor;
    const std::vector<RivalRule> &family = predictor.family();
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
        StoreTransport transport({seed, 100, 10, true});
        TGameState state;
        ASSERT_EQ(fetch(transport, state, startUrl(QStringLiteral("127.0.0.1"), 1)),
                  ReplyOutcome::Normal);
        const std::optional<GameModel> kept = GameModel::of(state);
        ASSERT_TRUE(kept);
        const auto askedOnce = [&](const ModelState &from, TMove move, const RivalRule &rule) {
            return GameModel::of(state, {}, &*kept)->after(from, move, rule);
        };
        const ModelState start = *kept->read(state);
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        for (std::size_t i = 0; i < family.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", rule " << i);
            const RivalRule &rule = family[i];
            const RivalRule &next = family[(i + 1) % family.size()];
            ModelState now = start;
            for (int turn = 0; turn < 100 && !now.over; ++turn) {
                const auto move = static_cast<TMove>(random() % 4);
                if (!kept->accepts(now.player, move))
                    continue;
                const ModelState predicted = kept->after(now, move, rule);
                ASSERT_EQ(predicted, askedOnce(now, move, rule));
                if (!kept->accepts(predicted.player, move))
                    continue;
                ASSERT_EQ(kept->after(predicted, move, next), askedOnce(predicted, move, next));
                kept->after(now, move, rule);
                ModelState elsewhere = predicted;
                elsewhere.rival = static_cast<CellIndex>(random() % CellCount);
                if (kept->rivalDistance(elsewhere.rival, kept->rivalHome()) !=
                    GameModel::Unreachable) {
                    ASSERT_EQ(kept->after(elsewhere, move, rule), askedOnce(elsewhere, move, rule));
                }
                now = predicted;
            }
        }
    }
}

TEST(GameModel, CoversEveryStateWithThePlayerAndItsHomeOnTheBoard)
{
    TGameState state;
    state.HomePos = {2, 2};
    state.PlayerPos = {2, 2};
    EXPECT_TRUE(GameModel::of(state));
    state.HomePos = NoPoint;
    EXPECT_FALSE(GameModel::of(state));
    state.HomePos = {2, 2};
    state.PlayerPos = {-1, 4};
    EXPECT_FALSE(GameModel::of(state));
    // A rival without its home on the board is left out.
    state.PlayerPos = {2, 2};
    state.HasRival = true;
    state.RivalPos = {5, 5};
    state.RivalHomePos = NoPoint;
    ASSERT_TRUE(GameModel::of(state));
    EXPECT_FALSE(GameModel::of(state)->hasRival());
}

TEST(GameModel, ReadsOnlyTheBoardItWasMadeOf)
{
    TGameState state;
    state.HomePos = {2, 2};
    state.PlayerPos = {2, 2};
    state.Board[6][6] = {TCellKind::ckTreasure, 3};
    const GameModel model = *GameModel::of(state);
    EXPECT_TRUE(model.read(state));
    // A wall or a treasure it did not have, a treasure of another value.
    TGameState other = state;
    other.Board[4][4].Kind = TCellKind::ckWall;
    EXPECT_FALSE(model.read(other));
    other = state;
    other.Board[4][4] = {TCellKind::ckTreasure, 7};
    EXPECT_FALSE(model.read(other));
    other = state;
    other.Board[6][6].Value = 4;
    EXPECT_FALSE(model.read(other));
    // One of its treasures gone.
    other = state;
    other.Board[6][6] = {};
    ASSERT_TRUE(model.read(other));
    EXPECT_EQ(model.read(other)->treasures, 0u);
}

// Of more treasures than it holds, the model keeps the most valuable; the others stay on the
// board as if they were none.
TEST(GameModel, KeepsTheMostValuableOfTooManyTreasures)
{
    TGameState state;
    state.HomePos = {0, 0};
    state.PlayerPos = {0, 0};
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 1; y < BoardSize; ++y)
            state.Board[x][y] = {TCellKind::ckTreasure, x * BoardSize + y};
    const GameModel model = *GameModel::of(state);
    ASSERT_EQ(model.treasures().size(), MaxModelTreasures);
    // Values 1 to 99 but the tens: the 26 left out are 1 to 28 but 10 and 20.
    for (const ModelTreasure &treasure : model.treasures())
        EXPECT_GE(treasure.value, 29) << treasure.cell;
    EXPECT_TRUE(model.read(state));
}

// A cell that refused a move is a wall to the player and to the rival.
TEST(GameModel, WalksAroundTheWallsTheRepliesTaught)
{
    TGameState state;
    state.GameId = 1;
    state.HomePos = {0, 0};
    state.PlayerPos = {0, 0};
    state.MovesLeft = 10;
    MoveRules rules;
    rules.learn(state, TMove::doprava, state);
    const GameModel model = *GameModel::of(state, rules);
    EXPECT_FALSE(model.accepts(cellIndex({0, 0}), TMove::doprava));
    EXPECT_EQ(model.distance(cellIndex({0, 0}), cellIndex({2, 0})), 4);
    EXPECT_EQ(model.towards(cellIndex({0, 0}), cellIndex({2, 0})), TMove::dolu);
    EXPECT_TRUE(model.read(state));
}

} // namespace
