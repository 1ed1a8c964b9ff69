/*
 * Improves a route by local search: it first drops the treasures that cannot count, then repeats
 * small edits until none helps or the work counter is spent. Each edit gets the route and its
 * length in moves by reference and changes both together, so the length stays right without a
 * recount. Edits look for the first gain, apply it and return true, which starts the round again
 * from the cheapest kind of edit. Distances come from the model alone and nothing is played out.
 */
#include "routeimprovement.h"

#include <algorithm>
#include <bit>

namespace {

class Improver
{
public:
    Improver(const GameModel &model, const ModelState &state, WorkCounter &work)
        : m_model(model), m_state(state), m_work(work)
    {}

    Route run(Route route);

private:
    // A treasure is an index into the model's list and also its bit number in the 64-bit sets
    // below, so it must stay under 64.
    CellIndex cell(int treasure) const
    {
        return m_model.treasures()[static_cast<std::size_t>(treasure)].cell;
    }
    std::int32_t value(int treasure) const
    {
        return m_model.treasures()[static_cast<std::size_t>(treasure)].value;
    }
    // The place before position i of the route and the place after position i - 1.
    CellIndex before(const Route &route, std::size_t i) const
    {
        return i == 0 ? m_state.player : cell(route[i - 1]);
    }
    CellIndex after(const Route &route, std::size_t i) const
    {
        return i == route.size() ? m_model.home() : cell(route[i]);
    }
    int length(const Route &route) const;
    bool insertCheapest(Route &route, int &moves);
    bool reverseAStretch(Route &route, int &moves);
    bool swapForDearer(Route &route, int &moves);
    bool moveOne(Route &route, int &moves);
    std::int64_t sum(const Route &route) const;

    // References only: the model, the state and the counter must outlive the object, and work done
    // here shows up in the caller's counter.
    const GameModel &m_model;
    const ModelState &m_state;
    WorkCounter &m_work;
};

// A route of n treasures has n + 1 walks, the last one into home, so an empty route still costs
// the way from the player to home.
int Improver::length(const Route &route) const
{
    int moves = 0;
    m_work.used += route.size() + 1;
    for (std::size_t i = 0; i <= route.size(); ++i)
        moves += m_model.distance(before(route, i), after(route, i));
    return moves;
}

// Of the treasures that still fit, the one with the most value per added move, at its cheapest
// place.
bool Improver::insertCheapest(Route &route, int &moves)
{
    std::uint64_t outside = m_state.treasures;
    for (const int treasure : route)
        outside &= ~(std::uint64_t{1} << treasure);
    double bestRatio = 0;
    int bestTreasure = -1;
    std::size_t bestPlace = 0;
    int bestAdded = 0;
    // Clearing the lowest set bit steps through the treasures outside the route. When work runs
    // out midway, the best insertion found so far is still made, as it is known to fit.
    for (; outside != 0; outside &= outside - 1) {
        const int treasure = std::countr_zero(outside);
        if (m_work.spent())
            break;
        if (value(treasure) <= 0)
            continue;
        m_work.used += route.size() + 1;
        for (std::size_t i = 0; i <= route.size(); ++i) {
            // The detour replaces one direct walk: 3 moves to the treasure and 4 onwards instead
            // of 5 direct add 2.
            const int added = m_model.distance(before(route, i), cell(treasure)) +
                              m_model.distance(cell(treasure), after(route, i)) -
                              m_model.distance(before(route, i), after(route, i));
            // The 1 keeps a treasure on the way, adding 0 moves, from dividing by zero. A value of
            // 12 for 2 moves rates 4 and loses to a value of 5 for none, which rates 5.
            const double ratio = value(treasure) / (added + 1.0);
            if (moves + added <= m_state.movesLeft && ratio > bestRatio) {
                bestRatio = ratio;
                bestTreasure = treasure;
                bestPlace = i;
                bestAdded = added;
            }
        }
    }
    if (bestTreasure < 0)
        return false;
    route.insert(route.begin() + static_cast<std::ptrdiff_t>(bestPlace), bestTreasure);
    moves += bestAdded;
    return true;
}

bool Improver::reverseAStretch(Route &route, int &moves)
{
    for (std::size_t i = 0; i + 1 < route.size() && !m_work.spent(); ++i) {
        m_work.used += route.size() - i;
        for (std::size_t j = i + 1; j < route.size(); ++j) {
            // Turning round the stretch from i to j changes only the walks at its two ends,
            // provided distances are the same in both directions. Ends of 6 and 7 moves that
            // become 2 and 4 save 7.
            const int now = m_model.distance(before(route, i), cell(route[i])) +
                            m_model.distance(cell(route[j]), after(route, j + 1));
            const int reversed = m_model.distance(before(route, i), cell(route[j])) +
                                 m_model.distance(cell(route[i]), after(route, j + 1));
            if (reversed < now) {
                std::reverse(route.begin() + static_cast<std::ptrdiff_t>(i),
                             route.begin() + static_cast<std::ptrdiff_t>(j + 1));
                moves += reversed - now;
                return true;
            }
        }
    }
    return false;
}

// A treasure of the route out, and dearer ones in at their cheapest places, when that fits.
bool Improver::swapForDearer(Route &route, int &moves)
{
    // The treasure taken out may be put straight back by the insertions; the total is then no
    // higher unless others came in too, and such a try is discarded. An accepted try had at least
    // one insertion, whose own check ensures that it fits the moves left.
    const std::int64_t total = sum(route);
    for (std::size_t out = 0; out < route.size() && !m_work.spent(); ++out) {
        Route tried = route;
        tried.erase(tried.begin() + static_cast<std::ptrdiff_t>(out));
        int triedMoves = length(tried);
        while (!m_work.spent() && insertCheapest(tried, triedMoves)) {
        }
        if (sum(tried) > total) {
            route = std::move(tried);
            moves = triedMoves;
            return true;
        }
    }
    return false;
}

// A treasure of the route moved to where it adds the fewest moves, when that shortens it.
bool Improver::moveOne(Route &route, int &moves)
{
    // The first gap that shortens the route is taken. With 20 moves now, 14 without the treasure
    // and 4 to add it elsewhere, the route drops to 18. Its old gap is tried as well but gives 20
    // again, which the strict comparison rejects.
    for (std::size_t from = 0; from < route.size() && !m_work.spent(); ++from) {
        Route without = route;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(from));
        const int shorter = length(without);
        m_work.used += without.size() + 1;
        for (std::size_t i = 0; i <= without.size(); ++i) {
            const int added = m_model.distance(before(without, i), cell(route[from])) +
                              m_model.distance(cell(route[from]), after(without, i)) -
                              m_model.distance(before(without, i), after(without, i));
            if (shorter + added < moves) {
                without.insert(without.begin() + static_cast<std::ptrdiff_t>(i), route[from]);
                route = std::move(without);
                moves = shorter + added;
                return true;
            }
        }
    }
    return false;
}

std::int64_t Improver::sum(const Route &route) const
{
    // Summed in 64 bits, since the 32-bit values together could overflow.
    std::int64_t total = 0;
    for (const int treasure : route)
        total += value(treasure);
    return total;
}

Route Improver::run(Route route)
{
    // Treasures gone or worth nothing and second visits leave the route. A walk never passes a
    // treasure worth nothing, so without one a route may grow longer.
    std::uint64_t kept = 0;
    std::erase_if(route, [&](int treasure) {
        const std::uint64_t bit = std::uint64_t{1} << treasure;
        const bool drop =
            (m_state.treasures & bit) == 0 || (kept & bit) != 0 || value(treasure) <= 0;
        // Set only after the decision, or a treasure's first visit would count as its own repeat.
        kept |= bit;
        return drop;
    });
    int moves = length(route);
    if (moves > m_state.movesLeft)
        return {};
    // Each change leaves a route that fits, so running out of work between two is safe.
    while (!m_work.spent()) {
        // Every change either raises the total value or keeps it and shortens the route, so no
        // route comes back and the loop ends even without a work limit. Accepting equal results
        // would break that. Swapping copies and refills the route for each treasure, so it waits
        // until the other edits fail.
        if (reverseAStretch(route, moves) || moveOne(route, moves) || insertCheapest(route, moves))
            continue;
        if (m_work.spent() || !swapForDearer(route, moves))
            break;
    }
    return route;
}

} // namespace

Route improvedRoute(const GameModel &model, const ModelState &state, Route route, WorkCounter &work)
{
    return Improver(model, state, work).run(std::move(route));
}
