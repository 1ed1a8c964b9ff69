#include "best/gamemodel.h"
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

TEST(GameModel, LeavesOutStatesItDoesNotCover)
{
    TGameState state;
    state.HomePos = {2, 2};
    state.PlayerPos = {2, 2};
    EXPECT_TRUE(GameModel::of(state));
    state.HomePos = NoPoint;
    EXPECT_FALSE(GameModel::of(state));
    state.HomePos = {2, 2};
    state.HasRival = true;
    state.RivalPos = {5, 5};
    state.RivalHomePos = NoPoint;
    EXPECT_FALSE(GameModel::of(state));

    // A board that is not the model's: a wall or a treasure it did not have.
    state.HasRival = false;
    const GameModel model = *GameModel::of(state);
    state.Board[4][4].Kind = TCellKind::ckWall;
    EXPECT_FALSE(model.read(state));
    state.Board[4][4] = {TCellKind::ckTreasure, 7};
    EXPECT_FALSE(model.read(state));
}

} // namespace
