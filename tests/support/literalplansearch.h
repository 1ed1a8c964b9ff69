#pragma once

#include "autopilot/plansearch.h"
#include "game/gamestate.h"

#include <cstdint>
#include <optional>

// The rule of SearchPlan run as the plain recursion: at every node each treasure in scan order
// gets its own PathCost, with no memory and no pruning, and the tried treasure is marked ckEmpty
// on the board itself during the deeper search. The oracle that SearchPlan must equal on every
// board.
TPlanResult literalSearchPlan(TBoard &board, TPoint homePos, std::int32_t movesLeft,
                              std::int32_t movesUsed);

// PathCost from homePos to the cell, none where it fails.
std::optional<std::int32_t> costFromHome(const TBoard &board, TPoint homePos, TPoint cell);

// How many nodes literalSearchPlan visits, at most limit; counted with memory, so cheap.
std::uint64_t literalNodeCount(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                               std::int32_t movesUsed, std::uint64_t limit);
