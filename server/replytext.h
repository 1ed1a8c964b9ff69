#pragma once

#include "game.h"

#include <cstdint>
#include <string>

namespace server {

// The reply of a running game: the id, the moves left, ten rows of two-character cells
// ("..", "XX", "++" the player's home, "--" the rival's, a treasure's value right-aligned in
// two characters), the player's line "x y carried delivered" counted from 1, and the rival's
// line in the same form when a rival plays. Lines end with "\n".
std::string gameReply(std::int32_t gameId, const Game &game);

// The first and only line of every reply after the game's end, with the values brought home.
std::string gameOverReply(const Game &game);

// The reply to a move that the rules refuse.
std::string refusalReply(MoveResult result);

} // namespace server
