#include "routesearch.h"

#include "reachednodes.h"
#include "routeimprovement.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace {

// Where new treasures keep appearing or the rival follows no known rule, a route plans the next
// moves only, and the sooner it takes a treasure the better: the treasures it would fetch later
// are not the ones that will be there.
constexpr std::int32_t GatheringHorizon = 32;

bool isOnBoardNow(const ModelState &state, int treasure)
{
    return (state.treasures >> treasure & 1) != 0;
}

ModelState playedOut(const GameModel &model, ModelState state, const Route &route)
{
    for (std::optional<TMove> move; !state.over && (move = routeMove(model, state, route));)
        model.play(state, *move);
    return state;
}

class Searcher
{
public:
    Searcher(const GameModel &model, WorkCounter &work);

    RouteSearchResult run(const ModelState &state, const Route &incumbent);

private:
    struct Finish
    {
        std::int64_t value;
        std::int32_t movesLeft;
    };
    struct Candidate
    {
        int treasure;
        int distance;
        double score;
    };

    void visit(const ModelState &state);
    Finish finish(const ModelState &state);
    ModelState walkTo(ModelState state, int treasure);
    std::int64_t valueWithin(const ModelState &state,
                             const std::vector<Candidate> &candidates) const;
    bool outOfWork();

    const GameModel &m_model;
    WorkCounter &m_work;
    bool m_stopped = false;
    Route m_path;
    Route m_best;
    Finish m_bestFinish{0, 0};
    // Without a rival: the most moves left with which a node was reached.
    ReachedNodes m_reached;
    // The fewest moves left with which a treasure may still be reached.
    std::int32_t m_horizon = INT32_MIN;
    // Past the horizon a treasure weighs the more the sooner it is taken: m_weight at the
    // start, one less each move; what is delivered or carried at the start, m_base, weighs
    // m_weight. 0 without a horizon.
    std::int64_t m_weight = 0;
    std::int32_t m_rootMoves = 0;
    std::int64_t m_base = 0;
    std::int64_t m_pathScore = 0;
    // For each treasure the others, nearest first.
    std::vector<std::vector<int>> m_nearest;
};

Searcher::Searcher(const GameModel &model, WorkCounter &work)
    : m_model(model), m_work(work), m_nearest(model.treasures().size())
{
    const std::vector<ModelTreasure> &treasures = model.treasures();
    for (std::size_t i = 0; i < treasures.size(); ++i) {
        std::vector<int> &others = m_nearest[i];
        for (std::size_t j = 0; j < treasures.size(); ++j)
            if (j != i)
                others.push_back(static_cast<int>(j));
        std::stable_sort(others.begin(), others.end(), [&](int a, int b) {
            return model.distance(treasures[i].cell, treasures[static_cast<std::size_t>(a)].cell) <
                   model.distance(treasures[i].cell, treasures[static_cast<std::size_t>(b)].cell);
        });
    }
}

bool Searcher::outOfWork()
{
    return m_work.spent();
}

RouteSearchResult Searcher::run(const ModelState &state, const Route &incumbent)
{
    m_best = incumbent;
    if (m_model.foreseesLittle()) {
        m_horizon = state.movesLeft - GatheringHorizon;
        m_weight = GatheringHorizon + 1;
        m_rootMoves = state.movesLeft;
        const bool homeInReach = m_model.distance(state.player, m_model.home()) <= state.movesLeft;
        m_base = (state.delivered + (homeInReach ? state.carried : 0)) * m_weight;
        m_bestFinish = {m_base, state.movesLeft};
    } else {
        const ModelState played = playedOut(m_model, state, incumbent);
        m_bestFinish = {played.delivered, played.movesLeft};
    }
    visit(state);
    return {m_best, m_bestFinish.value, !m_stopped};
}

Searcher::Finish Searcher::finish(const ModelState &state)
{
    if (m_weight != 0) {
        const bool homeInReach =
            state.carried <= 0 || m_model.distance(state.player, m_model.home()) <= state.movesLeft;
        return {homeInReach ? m_base + m_pathScore : state.delivered * m_weight, state.movesLeft};
    }
    if (state.over || state.carried <= 0)
        return {state.delivered, state.movesLeft};
    const int home = m_model.distance(state.player, m_model.home());
    if (home > state.movesLeft)
        return {state.delivered, state.movesLeft};
    if (!m_model.rivalPlays())
        return {state.delivered + state.carried, state.movesLeft - home};
    // Treasures on the way home count too.
    ModelState walked = state;
    for (std::optional<TMove> move; !walked.over && walked.carried > 0 &&
                                    (move = m_model.towards(walked.player, m_model.home()));) {
        m_model.play(walked, *move);
        ++m_work.used;
    }
    return {walked.delivered, walked.movesLeft};
}

ModelState Searcher::walkTo(ModelState state, int treasure)
{
    const ModelTreasure &target = m_model.treasures()[static_cast<std::size_t>(treasure)];
    if (!m_model.rivalPlays()) {
        state.movesLeft -= m_model.distance(state.player, target.cell);
        state.player = target.cell;
        state.carried += target.value;
        state.treasures &= ~(std::uint64_t{1} << treasure);
        return state;
    }
    // The rival may take the treasure first; the walk then ends where the player stands.
    for (std::optional<TMove> move; !state.over && isOnBoardNow(state, treasure) &&
                                    (move = m_model.towards(state.player, target.cell));) {
        m_model.play(state, *move);
        ++m_work.used;
    }
    return state;
}

// The most the candidates can add. A route enters and leaves each treasure it takes, from and to
// two different places among the other candidates, the player's cell and home, so half the
// walks of a route cost at least the distances to each treasure's two nearest places, and the
// walks from the player's cell and into home at least the nearest of those. Filling the moves
// left with the best value per such cost, the last treasure in part, bounds what a route adds.
std::int64_t Searcher::valueWithin(const ModelState &state,
                                   const std::vector<Candidate> &candidates) const
{
    struct Share
    {
        std::int64_t value;
        int cost; // in half moves
    };
    std::vector<Share> shares;
    shares.reserve(candidates.size());
    int fromPlayer = GameModel::Unreachable;
    int intoHome = GameModel::Unreachable;
    std::uint64_t candidateSet = 0;
    for (const Candidate &candidate : candidates)
        candidateSet |= std::uint64_t{1} << candidate.treasure;
    for (const Candidate &candidate : candidates) {
        const ModelTreasure &treasure =
            m_model.treasures()[static_cast<std::size_t>(candidate.treasure)];
        const int home = m_model.distance(treasure.cell, m_model.home());
        fromPlayer = std::min(fromPlayer, candidate.distance);
        intoHome = std::min(intoHome, home);
        int nearest = std::min(candidate.distance, home);
        int second = std::max(candidate.distance, home);
        // Candidates come nearest first; past the second one found, none is nearer.
        int found = 0;
        for (const int other : m_nearest[static_cast<std::size_t>(candidate.treasure)]) {
            if ((candidateSet >> other & 1) == 0)
                continue;
            const int distance = m_model.distance(
                treasure.cell, m_model.treasures()[static_cast<std::size_t>(other)].cell);
            if (distance >= second)
                break;
            if (distance < nearest) {
                second = nearest;
                nearest = distance;
            } else {
                second = distance;
            }
            if (++found == 2)
                break;
        }
        shares.push_back({treasure.value, std::max(nearest + second, 1)});
    }
    std::sort(shares.begin(), shares.end(),
              [](const Share &a, const Share &b) { return a.value * b.cost > b.value * a.cost; });
    std::int64_t value = 0;
    std::int64_t halves = 2 * static_cast<std::int64_t>(state.movesLeft) - fromPlayer - intoHome;
    for (const Share &share : shares) {
        if (halves <= 0)
            break;
        if (share.cost <= halves) {
            value += share.value;
            halves -= share.cost;
        } else {
            value += share.value * halves / share.cost;
            break;
        }
    }
    return value;
}

void Searcher::visit(const ModelState &state)
{
    if (outOfWork()) {
        m_stopped = true;
        return;
    }
    ++m_work.used;
    const Finish here = finish(state);
    if (here.value > m_bestFinish.value ||
        (here.value == m_bestFinish.value && here.movesLeft > m_bestFinish.movesLeft)) {
        m_bestFinish = here;
        m_best = m_path;
    }
    if (state.over)
        return;

    std::vector<Candidate> candidates;
    for (std::uint64_t left = state.treasures; left != 0; left &= left - 1) {
        const int treasure = std::countr_zero(left);
        const ModelTreasure &target = m_model.treasures()[static_cast<std::size_t>(treasure)];
        const int there = m_model.distance(state.player, target.cell);
        // A treasure under the player is fetched only by stepping off it and back.
        if (target.value <= 0 || there == 0 || there == GameModel::Unreachable ||
            there + m_model.distance(target.cell, m_model.home()) > state.movesLeft ||
            state.movesLeft - there < m_horizon)
            continue;
        candidates.push_back({treasure, there, target.value / (there * (there + 1.0) + 1.0)});
    }
    m_work.used += candidates.size();
    const bool homeInReach =
        state.carried > 0 && m_model.distance(state.player, m_model.home()) <= state.movesLeft;
    const std::int64_t bound =
        m_weight == 0
            ? state.delivered + (homeInReach ? state.carried : 0) + valueWithin(state, candidates)
            : m_base + m_pathScore +
                  valueWithin(state, candidates) *
                      std::max<std::int64_t>(m_weight - (m_rootMoves - state.movesLeft), 0);
    if (bound <= m_bestFinish.value)
        return;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    for (const Candidate &candidate : candidates) {
        const ModelState next = walkTo(state, candidate.treasure);
        // A walk that made no move leads nowhere new.
        if (next.movesLeft == state.movesLeft)
            continue;
        if (!m_model.rivalPlays()) {
            if (!m_reached.improves(next.treasures, next.player, next.movesLeft))
                continue;
        }
        const std::int64_t score = m_pathScore;
        if (m_weight != 0)
            m_pathScore += (next.delivered + next.carried - state.delivered - state.carried) *
                           std::max<std::int64_t>(m_weight - (m_rootMoves - next.movesLeft), 0);
        m_path.push_back(candidate.treasure);
        visit(next);
        m_path.pop_back();
        m_pathScore = score;
        if (m_stopped)
            return;
    }
}

} // namespace

std::optional<TMove> routeMove(const GameModel &model, const ModelState &state, const Route &route)
{
    for (const int treasure : route)
        if (isOnBoardNow(state, treasure))
            if (const std::optional<TMove> move = model.towards(
                    state.player, model.treasures()[static_cast<std::size_t>(treasure)].cell))
                return move;
    if (state.carried > 0)
        return model.towards(state.player, model.home());
    return std::nullopt;
}

std::int64_t playRoute(const GameModel &model, ModelState state, const Route &route)
{
    return playedOut(model, state, route).delivered;
}

RouteSearchResult searchRoute(const GameModel &model, const ModelState &state,
                              const Route &incumbent, std::uint64_t workLimit)
{
    // The route kept and its improvements plan beyond the horizon.
    if (model.foreseesLittle()) {
        WorkCounter work{workLimit, 0};
        RouteSearchResult found = Searcher(model, work).run(state, {});
        found.work = work.used;
        return found;
    }
    const std::uint64_t improving = workLimit == 0 ? 0 : std::max<std::uint64_t>(workLimit / 8, 1);
    WorkCounter work{improving, 0};
    // A better start lets the bounds cut more, and small changes may mend what the search
    // left when it ran out of work.
    const Route start = improvedRoute(model, state, incumbent, work);
    work.limit = workLimit == 0 ? 0 : std::max(workLimit - improving, work.used + 1);
    RouteSearchResult found =
        Searcher(model, work)
            .run(state, playRoute(model, state, start) >= playRoute(model, state, incumbent)
                            ? start
                            : incumbent);
    if (!found.complete) {
        work.limit = work.used + improving;
        const Route mended = improvedRoute(model, state, found.route, work);
        if (const std::int64_t value = playRoute(model, state, mended); value > found.value) {
            found.route = mended;
            found.value = value;
        }
    }
    found.work = work.used;
    return found;
}

std::optional<std::int32_t> optimumWithoutRival(const TGameState &state)
{
    if (state.HasRival)
        return std::nullopt;
    const std::optional<GameModel> model = GameModel::of(state);
    if (!model)
        return std::nullopt;
    const std::optional<ModelState> start = model->read(state);
    if (!start)
        return std::nullopt;
    const std::int64_t optimum = searchRoute(*model, *start, {}, 0).value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(optimum, INT32_MIN, INT32_MAX));
}
