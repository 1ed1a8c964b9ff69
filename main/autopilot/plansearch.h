#pragma once

#include "game/gamestate.h"

#include <cstdint>
#include <vector>

struct TPlanResult
{
    // The last element is the treasure to fetch first.
    std::vector<TPoint> Targets;
    // The sum of the Values of Targets, in 32-bit arithmetic.
    std::int32_t Total = 0;

    friend bool operator==(const TPlanResult &, const TPlanResult &) = default;
};

// The best plan from homePos within movesLeft, with movesUsed already used; sums wrap in 32 bits.
// A node, the treasures taken and the moves used, scans the untaken treasures column by column
// (x outer, y inner). A treasure fits when its PathCost from homePos, taken treasures being empty
// cells, added to the moves used stays within movesLeft; its sub-plan is the plan of the node
// that has it taken too. The node keeps one fitting treasure by this rule:
// Keep-or-replace: a later candidate wins if its sub-plan total is greater or the kept one's is 0.
// The node's plan is the kept sub-plan with the kept treasure appended and its Value added.
// Never fails; the board is not changed.
TPlanResult SearchPlan(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                       std::int32_t movesUsed);

// SearchPlan from the state's home with its moves left and none used.
TPlanResult ComputeBestPlan(const TGameState &state);
