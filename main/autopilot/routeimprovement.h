#pragma once

#include "gamemodel.h"
#include "routesearch.h"

// A route without a rival made better by small changes while one helps: treasures put in where
// they add the fewest moves, a stretch of the route walked backwards, a treasure swapped for a
// dearer one. Treasures already gone leave the route; the result always fits into the moves.
Route improvedRoute(const GameModel &model, const ModelState &state, Route route);
