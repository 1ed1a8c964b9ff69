#pragma once

#include "gamemodel.h"
#include "routesearch.h"
#include "workcounter.h"

// A route made better by small changes while one helps and work is left: treasures put in
// where they add the fewest moves, a stretch of the route walked backwards, a treasure moved to
// a cheaper place or swapped for dearer ones. Walks count by their lengths alone from the
// player's cell, as if no rival played; treasures already gone leave the route, and the result
// always fits into the moves left (a route that does not is dropped whole).
Route improvedRoute(const GameModel &model, const ModelState &state, Route route,
                    WorkCounter &work);
