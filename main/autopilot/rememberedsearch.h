#pragma once

#include "plansearch.h"
#include "searchboard.h"

#include <cstdint>

namespace planning {

// The plan of SearchPlan on the board from movesUsed on. Each node's choice is found once for
// each taken set over a range of moves used and then remembered, without searching the
// candidates that bounds show the keep-or-replace rule cannot keep.
TPlanResult rememberedSearchPlan(const SearchBoard &board, std::int32_t movesUsed);

} // namespace planning
