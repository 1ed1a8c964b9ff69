/*
 * Tests searchRoute and optimumWithoutRival, the first under work limits and the second for its
 * exact result. On small boards the optimum is compared with a plain search written here, which
 * finds walks breadth first and tries the orders of treasures one by one, sharing no code with the
 * route search. Boards with more treasures are too large for that, so there a search without a
 * limit sets the value that limited ones are held to. The last test works out by hand what carried
 * treasure adds.
 */
#include "best/routesearch.h"
#include "support/randomboards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace {

// Moves between two cells on walks that enter no wall and, but at their end, no treasure
// worth 0 or less; -1 when there is none.
int walkLength(const TBoard &board, TPoint from, TPoint to)
{
    // The moves needed to reach a cell, with -1 for one not reached yet. Cells are marked when
    // queued, so none is queued twice and the first number is the shortest.
    std::array<std::array<int, BoardSize>, BoardSize> seen{};
    for (auto &column : seen)
        column.fill(-1);
    std::deque<TPoint> queue{from};
    seen[from.X][from.Y] = 0;
    while (!queue.empty()) {
        const TPoint at = queue.front();
        queue.pop_front();
        if (at == to)
            return seen[at.X][at.Y];
        const TCell &cell = cellAt(board, at);
        // Such a treasure may end a walk but not be crossed, so its neighbours are not queued. The
        // test for the target comes first to let it be an end, and the start cell is exempt so a
        // walk can leave it.
        if (at != from && cell.Kind == TCellKind::ckTreasure && cell.Value <= 0)
            continue;
        for (const TMove move : {TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru}) {
            const TPoint next = movedBy(at, move);
            if (isOnBoard(next) && cellAt(board, next).Kind != TCellKind::ckWall &&
                seen[next.X][next.Y] < 0) {
                seen[next.X][next.Y] = seen[at.X][at.Y] + 1;
                queue.push_back(next);
            }
        }
    }
    return -1;
}

// Tries every order of every choice of the treasures worth more than 0: the most that a walk
// from home through them and back within the moves brings home.
int bestOfEveryOrder(const TBoard &board, TPoint home, int movesLeft)
{
    std::vector<TPoint> treasures;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            if (board[x][y].Kind == TCellKind::ckTreasure && board[x][y].Value > 0)
                treasures.push_back({x, y});
    std::vector<bool> taken(treasures.size());
    int best = 0;
    // The lambda gets itself as self because it cannot call itself by name. Each call scores the
    // order so far if home is still in reach, then tries each further treasure.
    const auto extend = [&](auto &self, TPoint at, int used, int value) -> void {
        const int back = walkLength(board, at, home);
        if (back >= 0 && used + back <= movesLeft)
            best = std::max(best, value);
        for (std::size_t i = 0; i < treasures.size(); ++i) {
            const int there = walkLength(board, at, treasures[i]);
            // The check for -1 is needed on its own, since an unreachable treasure would otherwise
            // pass as a walk that gives a move back.
            if (taken[i] || there < 0 || used + there > movesLeft)
                continue;
            taken[i] = true;
            // Treasures crossed on the way are not counted here, but the order that names them too
            // is just as long and counts them, so the maximum is right.
            self(self, treasures[i], used + there, value + cellAt(board, treasures[i]).Value);
            // Freed again, so that later orders can use it.
            taken[i] = false;
        }
    };
    extend(extend, home, 0, 0);
    return best;
}

TGameState startingAtHome(const PlanCase &planCase)
{
    // The player stands at home because bestOfEveryOrder starts there. No rival is set, as
    // optimumWithoutRival gives no result with one.
    TGameState state;
    state.GameId = 1;
    state.Board = planCase.board;
    state.HomePos = planCase.homePos;
    state.PlayerPos = planCase.homePos;
    state.MovesLeft = planCase.movesLeft;
    return state;
}

TEST(RouteSearch, TheOptimumIsTheBestOfEveryOrderOnSmallBoards)
{
    // Negative values and walls force detours and leave some treasures out of reach.
    const BoardRecipe recipe{.minTreasures = 0,
                             .maxTreasures = 7,
                             .minValue = -5,
                             .maxValue = 30,
                             .maxWallPercent = 35,
                             .minMovesLeft = 0,
                             .maxMovesLeft = 45,
                             .oddHomes = false};
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        const PlanCase planCase = randomPlanCase(seed, recipe);
        SCOPED_TRACE(describe(planCase));
        EXPECT_EQ(optimumWithoutRival(startingAtHome(planCase)),
                  bestOfEveryOrder(planCase.board, planCase.homePos, planCase.movesLeft));
    }
}

// Crowded boards: many routes tie, and the treasures lie on each other's walks.
TEST(RouteSearch, TheOptimumIsTheBestOfEveryOrderOnCrowdedBoards)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        PlanCase planCase = crowdedPlanCase(seed, 7);
        // Gives 10 to 34 moves, from room for a few treasures to room for many.
        planCase.movesLeft = 10 + static_cast<std::int32_t>(seed % 25);
        SCOPED_TRACE(describe(planCase));
        EXPECT_EQ(optimumWithoutRival(startingAtHome(planCase)),
                  bestOfEveryOrder(planCase.board, planCase.homePos, planCase.movesLeft));
    }
}

// Twenty treasures within forty moves: far more orders than a step's work covers.
TEST(RouteSearch, AnUnfinishedSearchSaysSoAndStaysWithinItsWork)
{
    const PlanCase planCase = crowdedPlanCase(3, 20);
    TGameState state = startingAtHome(planCase);
    state.MovesLeft = 40;
    const GameModel model = *GameModel::of(state);
    const ModelState start = *model.read(state);
    // A limit of 0 lets the search run to its end, which makes its value the yardstick below.
    const RouteSearchResult exact = searchRoute(model, start, {}, 0);
    ASSERT_TRUE(exact.complete);
    for (const std::uint64_t limit : {1u, 300u, 3000u}) {
        SCOPED_TRACE(limit);
        const RouteSearchResult cut = searchRoute(model, start, {}, limit);
        EXPECT_FALSE(cut.complete);
        // The search may overrun its limit by a bounded amount: with 20 treasures in the model, a
        // limit of 300 allows 300 + 37 + 80 + 4 = 421.
        EXPECT_LE(cut.work, limit + limit / 8 + 4 * model.treasures().size() + 4);
        // The value claimed must be what playing the route brings, even for a search cut short.
        EXPECT_EQ(cut.value, playRoute(model, start, cut.route));
        EXPECT_LE(cut.value, exact.value);
        // The same work gives the same route.
        EXPECT_EQ(searchRoute(model, start, {}, limit).route, cut.route);
    }
    EXPECT_EQ(searchRoute(model, start, {}, exact.work + 1).value, exact.value);
}

// A route kept from before stands unless the search finds one that delivers more.
TEST(RouteSearch, KeepsTheIncumbentUnlessARouteDeliversMore)
{
    const PlanCase planCase = crowdedPlanCase(4, 20);
    TGameState state = startingAtHome(planCase);
    state.MovesLeft = 40;
    const GameModel model = *GameModel::of(state);
    const ModelState start = *model.read(state);
    const RouteSearchResult exact = searchRoute(model, start, {}, 0);
    // One unit of work is too little to find the best route anew, so the value has to come from
    // the route passed in. Values are compared, not routes, since several routes may tie.
    const RouteSearchResult fromBest = searchRoute(model, start, exact.route, 1);
    EXPECT_EQ(fromBest.value, exact.value);
}

TEST(RouteSearch, CountsWhatIsCarriedOnlyWhenHomeIsInReach)
{
    TGameState state;
    state.GameId = 1;
    state.HomePos = {0, 0};
    state.PlayerPos = {3, 0};
    state.Carried = 12;
    state.Delivered = 4;
    // Home is three moves away: with 2 left only the 4 delivered count, with 3 left the 12 carried
    // join them for 16.
    for (const auto &[movesLeft, optimum] : {std::pair{2, 4}, std::pair{3, 16}}) {
        state.MovesLeft = movesLeft;
        EXPECT_EQ(optimumWithoutRival(state), optimum) << movesLeft;
    }
    state.HasRival = true;
    EXPECT_EQ(optimumWithoutRival(state), std::nullopt);
}

} // namespace
