#pragma once

#include "boardscan.h"
#include "cellset.h"
#include "planbounds.h"
#include "walkcosts.h"

#include <cstdint>

namespace planning {

// Whether walks start at home and the board has a treasure; if not, the plan is empty, and
// this plain scan is all that finds it.
bool mayHavePlan(const TBoard &board, TPoint homePos);

// The board as one search sees it, fixed before the search starts. Built in place: it is
// large, and most searches on small boards take less time than copying it.
struct SearchBoard
{
    // Only where mayHavePlan.
    SearchBoard(const TBoard &board, TPoint homePos, std::int32_t budget,
                std::int32_t startMovesUsed);

    std::int32_t movesLeft;
    // No sum of moves can wrap around: every node's moves used stay below the largest number
    // minus the largest cost.
    bool exactMoves;
    int home;
    BoardCells cells;
    // Each treasure's cost on the board with every treasure taken, or below it.
    HomeCosts leastCosts;
    // The treasures that can ever be taken, reachable and within the moves by their least costs.
    CellSet candidates;
    PlanBounds bounds;
    // No sum of moves or values can wrap around, so the bounds hold.
    bool boundsHold;
};

} // namespace planning
