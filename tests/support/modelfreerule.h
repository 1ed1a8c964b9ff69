#pragma once

#include "game/gamestate.h"

#include <optional>

// A yardstick that needs no model of the rules or the rival: from each reply, towards the
// treasure with the most value per move among those from which home is still in reach with
// the moves left, walking over treasures; home when none is left and something is carried.
std::optional<TMove> modelFreeMove(const TGameState &state);
