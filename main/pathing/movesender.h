#pragma once

#include "game/gamestate.h"

#include <functional>

// Sends one move and processes its reply before it returns, so that the game state is then the
// reply's; throws Failure when the request fails.
using MoveSender = std::function<void(TMove)>;
