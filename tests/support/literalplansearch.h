#pragma once

#include "autopilot/plansearch.h"
#include "game/gamestate.h"

#include <cstdint>

// The exhaustive best-plan search as written: one PathCost per treasure per node, no memory and
// no pruning, the tried treasure marked ckEmpty on the board itself during the deeper search.
// The oracle that the fast search must equal on every board.
TPlanResult literalSearchPlan(TBoard &board, TPoint homePos, std::int32_t movesLeft,
                              std::int32_t movesUsed);

// How many nodes literalSearchPlan visits, at most limit; counted with memory, so cheap.
std::uint64_t literalNodeCount(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                               std::int32_t movesUsed, std::uint64_t limit);
