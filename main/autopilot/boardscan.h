#pragma once

#include "cellset.h"

namespace planning {

struct BoardCells
{
    CellSet walls;
    CellSet treasures;
};

// The walls and treasures of the board as bit sets, in one pass over its cells.
BoardCells scanBoard(const TBoard &board);

} // namespace planning
