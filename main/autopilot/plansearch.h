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

// The plan the exhaustive best-plan search finds: every order of treasures whose PathCosts from
// homePos, summed onto movesUsed, stay within movesLeft, with its keep-or-replace rule. Never
// fails; the board is not changed.
TPlanResult SearchPlan(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                       std::int32_t movesUsed);

// SearchPlan from the state's home with its moves left and none used.
TPlanResult ComputeBestPlan(const TGameState &state);
