#pragma once

#include "gamerecord.h"
#include "matchgame.h"

// Plays a saved game again from its own replies and moves: the observer sees each reply as
// --watch shows it, and the result is scored afresh from the replies. A game that ended by a
// failure ends again with the manifest's reason once its moves run out.
GameResult replayGame(const SavedGame &game, const ReplyObserver &observer);
