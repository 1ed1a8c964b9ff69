/*
 * Tests improvedRoute, which takes a route as treasure indices, the state now and a work counter,
 * and returns a route to play instead. Two helpers measure a route's length and value from the
 * model alone, so the results are judged apart from the code that made them. One test pins the
 * exact limit of moves on a tiny board, one checks general properties on random boards, and one
 * compares a search cut short with a full one.
 */
#include "best/routeimprovement.h"
#include "support/boardtext.h"
#include "support/randomboards.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Walks the route in order, moving from along as it goes, then adds the way home. An empty route
// is therefore as long as the walk from the start cell to home, not 0.
int lengthFrom(const GameModel &model, CellIndex from, const Route &route)
{
    int moves = 0;
    for (const int treasure : route) {
        const CellIndex cell = model.treasures()[static_cast<std::size_t>(treasure)].cell;
        moves += model.distance(from, cell);
        from = cell;
    }
    return moves + model.distance(from, model.home());
}

std::int64_t valueOf(const GameModel &model, const Route &route)
{
    std::int64_t value = 0;
    for (const int treasure : route)
        value += model.treasures()[static_cast<std::size_t>(treasure)].value;
    return value;
}

// Home at the top left, the player at the bottom right: the 9 is a round trip of 8 from home
// but 18 from where the player stands.
TGameState farFromHome(std::int32_t movesLeft)
{
    TGameState state;
    state.GameId = 1;
    state.Board = boardFromRows({". . . . 9"});
    state.HomePos = {0, 0};
    state.PlayerPos = {9, 9};
    state.MovesLeft = movesLeft;
    return state;
}

TEST(RouteImprovement, MeasuresTheRouteFromThePlayersCell)
{
    // The 9 lies at (4, 0): 5 + 9 = 14 moves from (9, 9), then 4 home, so 17 moves are one too
    // few. Measured from home, both would wrongly fit.
    for (const auto &[movesLeft, fits] : {std::pair{17, false}, std::pair{18, true}}) {
        SCOPED_TRACE(movesLeft);
        const TGameState state = farFromHome(movesLeft);
        const GameModel model = *GameModel::of(state);
        const ModelState now = *model.read(state);
        // Route{0} holds one entry, the treasure with index 0, while Route{} is empty.
        WorkCounter work;
        // The route given and the one put in from nothing.
        for (const Route &given : {Route{0}, Route{}})
            EXPECT_EQ(improvedRoute(model, now, given, work), fits ? Route{0} : Route{});
    }
}

// Random routes on random boards: what comes out is empty or fits from the player's cell, holds
// only treasures still there and worth something, each once, and is worth at least what came in
// when that fitted.
TEST(RouteImprovement, GivesRoutesThatFitIntoTheMovesLeft)
{
    // Values reach below zero so that worthless treasures turn up, and at least one treasure is
    // asked for because the count is a divisor below.
    const BoardRecipe recipe{.minTreasures = 1,
                             .maxTreasures = 14,
                             .minValue = -3,
                             .maxValue = 30,
                             .maxWallPercent = 30,
                             .minMovesLeft = 0,
                             .maxMovesLeft = 50,
                             .oddHomes = false};
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        const PlanCase planCase = randomPlanCase(seed, recipe);
        SCOPED_TRACE(describe(planCase));
        TGameState state;
        state.GameId = 1;
        state.Board = planCase.board;
        state.HomePos = planCase.homePos;
        // Derived from the seed without a look at the board: seed 25 gives (5, 3). The player thus
        // mostly starts away from home.
        state.PlayerPos = {static_cast<int>(seed % BoardSize),
                           static_cast<int>(seed / 7 % BoardSize)};
        state.MovesLeft = planCase.movesLeft;
        const std::optional<GameModel> model = GameModel::of(state);
        ASSERT_TRUE(model);
        ModelState now = *model->read(state);
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        const auto count = static_cast<int>(model->treasures().size());
        // Some treasures gone already.
        now.treasures &= random() | random();
        Route given;
        // These picks may repeat, be gone already or be worth nothing; improvedRoute has to sort
        // that out.
        for (int i = 0; i < 5; ++i)
            given.push_back(static_cast<int>(random() % static_cast<unsigned>(count)));
        // Every third seed gets a limit of 40, so the rules below must also hold when work is
        // short.
        WorkCounter work{seed % 3 == 0 ? 40u : 0u, 0};
        const Route improved = improvedRoute(*model, now, given, work);
        // Empty is exempt, as the walk home alone may be longer than the moves left.
        if (!improved.empty()) {
            EXPECT_LE(lengthFrom(*model, now.player, improved), now.movesLeft);
        }
        std::set<int> seen;
        for (const int treasure : improved) {
            EXPECT_NE(now.treasures >> treasure & 1, 0u);
            EXPECT_GT(valueOf(*model, {treasure}), 0);
            EXPECT_TRUE(seen.insert(treasure).second);
        }
        // The given route as it can still count: treasures gone, worthless or repeated are left
        // out, and the first mention keeps its place. If this is too long, something has to be
        // dropped, so its value is no lower bound then.
        Route kept;
        for (const int treasure : given)
            if ((now.treasures >> treasure & 1) != 0 && valueOf(*model, {treasure}) > 0 &&
                std::find(kept.begin(), kept.end(), treasure) == kept.end())
                kept.push_back(treasure);
        if (lengthFrom(*model, now.player, kept) <= now.movesLeft) {
            EXPECT_GE(valueOf(*model, improved), valueOf(*model, kept));
        }
    }
}

TEST(RouteImprovement, StopsWhenItsWorkIsSpent)
{
    const PlanCase planCase = crowdedPlanCase(5, 7);
    TGameState state;
    state.GameId = 1;
    state.Board = planCase.board;
    state.HomePos = state.PlayerPos = planCase.homePos;
    state.MovesLeft = 60;
    const GameModel model = *GameModel::of(state);
    const ModelState now = *model.read(state);
    WorkCounter unlimited;
    const Route full = improvedRoute(model, now, {}, unlimited);
    // Shows that the limit of 100 below really cuts the work short; otherwise the test would prove
    // nothing.
    ASSERT_GT(unlimited.used, 200u);
    WorkCounter bounded{100, 0};
    const Route cut = improvedRoute(model, now, {}, bounded);
    // The work may run over by up to two units per treasure: with seven in the model, up to 114.
    EXPECT_LE(bounded.used, 100u + 2 * model.treasures().size());
    // The player stands at home, so even an empty route has length 0 and needs no exemption.
    EXPECT_LE(lengthFrom(model, now.player, cut), now.movesLeft);
    EXPECT_LE(playRoute(model, now, cut), playRoute(model, now, full));
}

} // namespace
