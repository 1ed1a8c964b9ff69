/*
 * Builds inputs for the best-plan search from a seed, cuts them down to what the literal search
 * can manage, and writes them out as text. Each builder seeds its own generator and draws from it
 * in a fixed order, so adding, dropping or moving one draw changes the later ones for the same
 * seed. Walls are laid before the home is chosen and treasures after it, which lets the builders
 * clear the home and keep treasures off it.
 */
#include "randomboards.h"

#include "literalplansearch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

TCell &cellOf(TBoard &board, TPoint p)
{
    return board[static_cast<std::size_t>(p.X)][static_cast<std::size_t>(p.Y)];
}

} // namespace

PlanCase randomPlanCase(std::uint64_t seed, const BoardRecipe &recipe)
{
    std::mt19937_64 random(seed);
    const auto uniform = [&](std::int32_t low, std::int32_t high) {
        // The standard leaves the algorithm of this distribution to the library, so a seed may
        // name another case under another standard library.
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    const auto oneIn = [&](std::int32_t n) { return uniform(1, n) == 1; };
    const auto anyCell = [&] {
        // Braces evaluate from left to right, so x is drawn before y; the arguments of a function
        // call would have no such order.
        return TPoint{uniform(0, BoardSize - 1), uniform(0, BoardSize - 1)};
    };

    PlanCase planCase;
    const std::int32_t wallPercent = uniform(0, recipe.maxWallPercent);
    for (auto &column : planCase.board) {
        for (TCell &cell : column) {
            // The share is drawn once for the board and tested per cell: at 20, draws of 1 to 20
            // out of 100 become walls, so the actual number of walls varies around that share.
            if (uniform(1, 100) <= wallPercent) {
                cell.Kind = TCellKind::ckWall;
            }
            // Values survive on cells that are not treasures; the search must not read them.
            cell.Value = uniform(-99, 99);
        }
    }
    planCase.homePos = anyCell();
    // Without oddHomes the && stops before the draw, so the two settings follow different random
    // sequences from here on.
    const bool homeAsDrawn = recipe.oddHomes && oneIn(5);
    if (!homeAsDrawn) {
        cellOf(planCase.board, planCase.homePos).Kind = TCellKind::ckEmpty;
    }
    const std::int32_t treasures = uniform(recipe.minTreasures, recipe.maxTreasures);
    // placed rises only for a cell newly made a treasure, and a rejected draw is repeated. Walls
    // may be overwritten. The recipe must not ask for more treasures than there are cells to take
    // them, or the loop never ends.
    for (std::int32_t placed = 0; placed < treasures;) {
        const TPoint p = anyCell();
        TCell &cell = cellOf(planCase.board, p);
        if (cell.Kind == TCellKind::ckTreasure || (p == planCase.homePos && !homeAsDrawn)) {
            continue;
        }
        cell.Kind = TCellKind::ckTreasure;
        // Gives 0 an extra chance of one in eight if the range includes it; an even draw over the
        // whole 32-bit range would hardly ever hit it.
        const bool zero = recipe.minValue <= 0 && recipe.maxValue >= 0 && oneIn(8);
        cell.Value = zero ? 0 : uniform(recipe.minValue, recipe.maxValue);
        ++placed;
    }
    // These walls may cover treasures beside the home, so the board can end up with fewer than
    // were placed.
    if (recipe.oddHomes && oneIn(20)) {
        for (const TMove move : {TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru}) {
            const TPoint next = movedBy(planCase.homePos, move);
            if (isOnBoard(next)) {
                cellOf(planCase.board, next).Kind = TCellKind::ckWall;
            }
        }
    }
    if (recipe.oddHomes && oneIn(25)) {
        // Half of these homes are NoPoint; the others lie one row past the last, with x from -1 to
        // BoardSize.
        planCase.homePos = oneIn(2) ? NoPoint : TPoint{uniform(-1, BoardSize), BoardSize};
    }
    planCase.movesLeft = uniform(recipe.minMovesLeft, recipe.maxMovesLeft);
    if (recipe.oddHomes && oneIn(5)) {
        // A negative number acts as extra moves: with movesLeft 20 and movesUsed -10, a plan may
        // cost 30. movesLeft must be at least -10 here, or the range would be upside down.
        planCase.movesUsed = uniform(-10, planCase.movesLeft);
    }
    return planCase;
}

PlanCase randomPlanCaseNearLimits(std::uint64_t seed)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    std::mt19937_64 random(seed);
    const auto uniform = [&](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    // Some seeds get extreme values with ordinary moves, the others ordinary values with extreme
    // moves. randomPlanCase starts its own generator from the seed, so this draw does not shift
    // its board.
    if (uniform(0, 1) == 0) {
        return randomPlanCase(seed, {.maxTreasures = 7,
                                     .minValue = std::numeric_limits<std::int32_t>::min(),
                                     .maxValue = Max});
    }
    PlanCase planCase = randomPlanCase(seed, {.maxTreasures = 7});
    planCase.movesLeft = Max - uniform(0, 100);
    // With movesLeft 2147483640 and movesUsed 2147483635, a cost of 10 is refused, while one of 20
    // wraps to a negative sum and is accepted.
    planCase.movesUsed = planCase.movesLeft - uniform(0, 60);
    return planCase;
}

std::vector<PlanCase> randomPlanCasesOnWalkSums(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto uniform = [&](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    PlanCase planCase;
    const std::int32_t wallPercent = uniform(0, 40);
    for (auto &column : planCase.board) {
        for (TCell &cell : column) {
            cell.Kind = uniform(1, 100) <= wallPercent ? TCellKind::ckWall : TCellKind::ckEmpty;
        }
    }
    planCase.homePos = {uniform(0, BoardSize - 1), uniform(0, BoardSize - 1)};
    cellOf(planCase.board, planCase.homePos).Kind = TCellKind::ckEmpty;
    // Kept aside so that each value is priced on the same board, whatever treasures were placed
    // before.
    const TBoard withoutTreasures = planCase.board;
    const std::int32_t treasures = uniform(5, 6);
    for (std::int32_t placed = 0; placed < treasures;) {
        // Points past the edge are drawn again. Even a home in a corner has 15 other cells in this
        // window, more than the six needed.
        const TPoint p{planCase.homePos.X + uniform(-3, 3), planCase.homePos.Y + uniform(-3, 3)};
        if (!isOnBoard(p) || p == planCase.homePos ||
            cellOf(planCase.board, p).Kind == TCellKind::ckTreasure) {
            continue;
        }
        const std::optional<std::int32_t> cost =
            costFromHome(withoutTreasures, planCase.homePos, p);
        // At a cost of 4 the value is -4, 0, 4, 8 or 12. A cell that cannot be reached gets 0.
        cellOf(planCase.board, p) = {TCellKind::ckTreasure, cost ? uniform(-1, 3) * *cost : 0};
        ++placed;
    }

    std::vector<TPoint> order;
    for (std::int32_t x = 0; x < BoardSize; ++x) {
        for (std::int32_t y = 0; y < BoardSize; ++y) {
            if (cellAt(planCase.board, {x, y}).Kind == TCellKind::ckTreasure &&
                costFromHome(planCase.board, planCase.homePos, {x, y})) {
                order.push_back({x, y});
            }
        }
    }
    std::shuffle(order.begin(), order.end(), random);
    std::vector<PlanCase> cases;
    TBoard walked = planCase.board;
    for (const TPoint p : order) {
        // A running sum: costs of 3, 5 and 4 give cases with 3, 8 and 12 moves. The treasure is
        // cleared only after its cost is taken, and only on walked, so the stored boards keep them
        // all. The dereference relies on a reachable treasure staying reachable as others are
        // taken.
        planCase.movesLeft += *costFromHome(walked, planCase.homePos, p);
        cellOf(walked, p).Kind = TCellKind::ckEmpty;
        cases.push_back(planCase);
    }
    // Empty when no treasure can be reached.
    return cases;
}

PlanCase crowdedPlanCase(std::uint64_t seed, int treasures)
{
    std::mt19937_64 random(seed);
    const auto uniform = [&](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    PlanCase planCase;
    for (auto &column : planCase.board) {
        for (TCell &cell : column) {
            cell.Kind = uniform(1, 100) <= 12 ? TCellKind::ckWall : TCellKind::ckEmpty;
        }
    }
    planCase.homePos = {uniform(0, BoardSize - 1), uniform(0, BoardSize - 1)};
    cellOf(planCase.board, planCase.homePos).Kind = TCellKind::ckEmpty;

    // Ranked by distance from home plus a random 0 to 16, in half steps: crowded near home with
    // gaps, so that many treasures are cheap and many walks pass by others.
    std::vector<std::pair<std::int32_t, TPoint>> cells;
    for (std::int32_t x = 0; x < BoardSize; ++x) {
        for (std::int32_t y = 0; y < BoardSize; ++y) {
            const TPoint p{x, y};
            if (p != planCase.homePos && cellAt(planCase.board, p).Kind == TCellKind::ckEmpty) {
                const std::int32_t distance =
                    std::abs(x - planCase.homePos.X) + std::abs(y - planCase.homePos.Y);
                // A cell 2 away with a draw of 20 ranks at 24, behind one 9 away with a draw of 3
                // at 21.
                cells.push_back({2 * distance + uniform(0, 32), p});
            }
        }
    }
    std::sort(cells.begin(), cells.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    // Drawn independently, so some may be equal. With more than four treasures at least two share
    // a value.
    std::array<std::int32_t, 4> values;
    for (std::int32_t &value : values) {
        value = uniform(1, 30);
    }
    // A number beyond the free cells is cut to theirs. A negative one turns into a huge
    // std::size_t and so fills them all.
    const std::size_t placed = std::min(cells.size(), static_cast<std::size_t>(treasures));
    for (std::size_t i = 0; i < placed; ++i) {
        const std::size_t pick =
            static_cast<std::size_t>(uniform(0, static_cast<std::int32_t>(values.size()) - 1));
        cellOf(planCase.board, cells[i].second) = {TCellKind::ckTreasure, values[pick]};
    }
    planCase.movesLeft = uniform(40, 100);
    return planCase;
}

void limitLiteralWork(PlanCase &planCase, std::uint64_t maxNodes)
{
    // The cap of maxNodes + 1 is just enough to tell "too many" from "exactly maxNodes". maxNodes
    // must be at least 1, because the root counts as a node even with no moves.
    while (literalNodeCount(planCase.board, planCase.homePos, planCase.movesLeft,
                            planCase.movesUsed, maxNodes + 1) > maxNodes) {
        // Takes off an eighth but at least 1, so the loop keeps moving: 60 drops to 53, and 5 to
        // 4.
        planCase.movesLeft -= std::max(1, planCase.movesLeft / 8);
    }
}

std::string describe(const PlanCase &planCase)
{
    std::ostringstream text;
    for (std::int32_t y = 0; y < BoardSize; ++y) {
        for (std::int32_t x = 0; x < BoardSize; ++x) {
            const TCell &cell = cellAt(planCase.board, {x, y});
            text << (x == 0 ? "" : " ");
            switch (cell.Kind) {
            case TCellKind::ckEmpty:
                // Only an empty home shows as "+"; on a wall or treasure the cell keeps its own
                // mark. boardFromRows throws on "+", so change it to "." before using the rows
                // there.
                text << (TPoint{x, y} == planCase.homePos ? "+" : ".");
                break;
            case TCellKind::ckWall:
                text << "X";
                break;
            case TCellKind::ckTreasure:
                text << cell.Value;
                break;
            }
        }
        text << '\n';
    }
    text << "home (" << planCase.homePos.X << ", " << planCase.homePos.Y << "), moves left "
         << planCase.movesLeft << ", moves used " << planCase.movesUsed << '\n';
    return text.str();
}
