#pragma once

#include "board.h"
#include "walker.h"

#include <optional>

namespace server {

// The rival's next move: carrying nothing, towards the nearest treasure (the topmost, then
// leftmost, of equally near ones); carrying something, towards its home. Of the moves that
// shorten the walk it takes the first in the order left, right, down, up. No move when it
// carries nothing and no treasure is left, or when the board has no rival home.
std::optional<Direction> rivalMove(const Board &board, const Walker &rival);

} // namespace server
