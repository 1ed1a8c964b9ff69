#pragma once

#include "board.h"

#include <array>

namespace server {

// Steps of the shortest walk from the start to each cell, indexed by Board::index; walls and
// cells that no walk reaches hold -1.
using WalkDistances = std::array<int, BoardSize * BoardSize>;

WalkDistances walkDistances(const Board &board, Position start);

// True when every cell that is not a wall can be walked to from every other one.
bool freeCellsConnected(const Board &board);

} // namespace server
