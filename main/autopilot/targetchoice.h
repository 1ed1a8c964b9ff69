#pragma once

#include "game/gamestate.h"

// The treasure with the highest value per PathCost from playerPos, first in column-by-column
// order on ties; only ratios above 0 count. NoPoint (-1, -1) when none qualifies.
TPoint ChooseTarget(const TBoard &board, TPoint playerPos);
