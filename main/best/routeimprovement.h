#pragma once

#include "gamemodel.h"
#include "routesearch.h"

// A route made better by small changes while one helps: treasures put in where they add the
// fewest moves, a stretch of the route walked backwards, a treasure moved to a cheaper place or
// swapped for dearer ones. Walks count by their lengths alone, as if no rival played; treasures
// already gone leave the route, and the result always fits into the moves left.
Route improvedRoute(const GameModel &model, const ModelState &state, Route route);
