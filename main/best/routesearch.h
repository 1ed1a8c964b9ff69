#pragma once

#include "gamemodel.h"
#include "workcounter.h"

#include <cstdint>
#include <optional>
#include <vector>

// Treasures by their index in the model's list, in the order they are fetched; home follows.
using Route = std::vector<int>;

// The player's next move on the route: towards its first treasure still on the board, then home
// while something is carried; none when the route has nothing left to do.
std::optional<TMove> routeMove(const GameModel &model, const ModelState &state, const Route &route);

// What the player has delivered once the model has played the route out.
std::int64_t playRoute(const GameModel &model, ModelState state, const Route &route);

struct RouteSearchResult
{
    Route route;
    std::int64_t value = 0; // delivered at the end
    bool complete = false;  // the search ran to its end, so no route delivers more
    std::uint64_t work = 0; // done, the improvements' included
};

// The route that delivers most from state: a depth-first search over the orders of the
// treasures that can still be brought home, pruned by the value they could add at most, from
// the better of the incumbent and its improvement by small changes, whose result is mended the
// same way when the search runs out of work.
// Without a moving rival a walk is counted as its length alone, which a treasure picked up on
// the way can only better; with one every walk is played out move by move. The incumbent
// stands unless a route delivers more. workLimit bounds the nodes, moves played and routes
// compared of the search and both improvements together, 0 for none; an eighth of it goes to
// each improvement.
RouteSearchResult searchRoute(const GameModel &model, const ModelState &state,
                              const Route &incumbent, std::uint64_t workLimit);

// The most that a game without a rival allows from this reply under the model's rules; none when
// the model does not cover the state or a rival plays.
std::optional<std::int32_t> optimumWithoutRival(const TGameState &state);
