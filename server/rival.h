#pragma once

#include "board.h"
#include "gamerules.h"
#include "walker.h"

#include <optional>

namespace server {

// The rival's next move. By default: carrying nothing, towards the nearest treasure (the
// topmost, then leftmost, of equally near ones); carrying something, towards its home. Of the
// moves that shorten the walk it takes the first in the order left, right, down, up. The
// rules' target and tie order change that. No move when it has nowhere to go, or when the
// board has no rival home.
std::optional<Direction> rivalMove(const Board &board, const Walker &rival,
                                   const GameRules &rules = {});

} // namespace server
