/*
 * Prepares the fixed data of one plan search. The constructor reads the board into cell sets,
 * bounds each treasure's cost from home from below, drops the treasures those bounds put beyond
 * the budget and builds the search bounds from the rest. It turns homePos into a cell index
 * unchecked, so mayHavePlan has to be asked first.
 */
#include "searchboard.h"

#include <cstdlib>
#include <limits>

namespace planning {

namespace {

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MaxCost = CellCount; // no PathCost on the board is larger

// Each treasure's cost on the board with every treasure taken. With one or two treasures the
// bounds matter too little to pay for that walk, and the distance plus 1 serves instead.
HomeCosts leastCostsOf(int home, const BoardCells &cells)
{
    if (!cells.treasures.hasMoreThanTwo()) {
        HomeCosts costs;
        // Treasures behind walls count as reached here too. From home (0, 0) a treasure at (2, 1)
        // gets 2 + 1 + 1 = 4.
        costs.reached = cells.treasures;
        const TPoint homePos = cellPoint(home);
        cells.treasures.forEach([&](int cell) {
            const TPoint p = cellPoint(cell);
            costs.cost[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(
                std::abs(p.X - homePos.X) + std::abs(p.Y - homePos.Y) + 1);
        });
        return costs;
    }
    // The walk never finds home, which it starts from as visited. Left among the targets, home
    // would keep the walk from stopping once the others are reached.
    HomeCosts costs = walkCosts(home, ~cells.walls, cells.treasures & ~CellSet::single(home));
    if (cells.treasures.contains(home)) {
        costs.reached = costs.reached.with(home);
        costs.cost[static_cast<std::size_t>(home)] = 1;
    }
    return costs;
}

CellSet candidatesOf(const HomeCosts &leastCosts, std::int32_t movesLeft, std::int32_t movesUsed,
                     bool exactMoves)
{
    CellSet candidates;
    leastCosts.reached.forEach([&](int cell) {
        // Without exactMoves the sum could overflow, so every reached treasure stays. With 3 moves
        // used and a cost of 5, a budget of 8 keeps the treasure and 7 drops it.
        if (!exactMoves ||
            movesUsed + leastCosts.cost[static_cast<std::size_t>(cell)] <= movesLeft) {
            candidates = candidates.with(cell);
        }
    });
    return candidates;
}

} // namespace

bool mayHavePlan(const TBoard &board, TPoint homePos)
{
    if (!isOnBoard(homePos) || cellAt(board, homePos).Kind == TCellKind::ckWall) {
        return false;
    }
    for (const auto &column : board) {
        for (const TCell &cell : column) {
            if (cell.Kind == TCellKind::ckTreasure) {
                return true;
            }
        }
    }
    return false;
}

// Members are initialised in declaration order and most read earlier ones, so reordering the
// declarations would read unset values.
SearchBoard::SearchBoard(const TBoard &board, TPoint homePos, std::int32_t budget,
                         std::int32_t startMovesUsed)
    : movesLeft(budget),
      exactMoves(startMovesUsed <= Largest - MaxCost && budget <= Largest - MaxCost),
      home(cellIndex(homePos)), cells(scanBoard(board)), leastCosts(leastCostsOf(home, cells)),
      candidates(candidatesOf(leastCosts, budget, startMovesUsed, exactMoves)),
      bounds(board, candidates, leastCosts.cost), boundsHold(exactMoves && bounds.valuesAddUp())
{}

} // namespace planning
