/*
 * Plays one move per step in a fixed cycle: learn from the last reply, bring the model up to date,
 * search a route, send its move and remember what the model expects back. Without a rival, a route
 * searched to its end is followed without further searching until a reply differs from that
 * expectation or the model changes. With a rival every step searches again and compares the
 * possible moves, also under other rules the rival may follow. The route passes from step to step
 * as cells, while the searches use treasure indices of the current model.
 */
#include "bestautopilot.h"

#include <algorithm>
#include <utility>

// Holds a reference to state, which must outlive this object and is read afresh in every step.
BestAutopilot::BestAutopilot(const TGameState &state, MoveSender sendMove)
    : m_state(state), m_sendMove(std::move(sendMove))
{}

void BestAutopilot::startOver()
{
    m_rules = {};
    m_rival.startOver();
    m_model.reset();
    m_sent.reset();
    m_route.clear();
    m_routeIsBest = false;
}

void BestAutopilot::step()
{
    m_idleReason.clear();
    m_lastWork = 0;
    if (m_state.GameId < 0) {
        m_idleReason = BestGameOverText;
        return;
    }
    if (m_state.GameId != m_gameId) {
        startOver();
        m_gameId = m_state.GameId;
    }
    const std::optional<ModelState> now = observe();
    if (!now) {
        m_idleReason = BestOffBoardText;
        return;
    }
    // Tested only after observe, so that the reply that ended the game can still teach the rules
    // and the rival.
    if (now->over) {
        m_idleReason = BestGameOverText;
        return;
    }
    Route route;
    // observe may have built a new model with other indices, so the route is translated from cells
    // after it. Cells that no longer hold a treasure drop out.
    for (const CellIndex cell : m_route)
        if (const int treasure = m_model->treasureIndex(cell); treasure >= 0)
            route.push_back(treasure);
    std::optional<TMove> move;
    if (m_model->rivalPlays()) {
        move = moveAgainstRival(*now, route);
    } else {
        if (!m_routeIsBest) {
            RouteSearchResult found = searchRoute(*m_model, *now, route, StepWork);
            route = std::move(found.route);
            m_routeIsBest = found.complete;
            m_lastWork = found.work;
        }
        move = routeMove(*m_model, *now, route);
    }
    m_route.clear();
    for (const int treasure : route)
        m_route.push_back(m_model->treasures()[static_cast<std::size_t>(treasure)].cell);
    if (!move) {
        m_idleReason = BestNothingToFetchText;
        return;
    }
    // The state is copied before sending because m_state refers to the live one, which shows the
    // reply afterwards. m_sent is set only once the sending has returned; if it throws, m_sent
    // stays empty and the next step learns nothing from it.
    SentMove sent{m_state, *now, *move, m_model->after(*now, *move)};
    // A failed request teaches nothing.
    m_sendMove(*move);
    m_sent = std::move(sent);
}

// The route's move, or another that the best route found from where it leads beats: a step off
// the shortest walk may take a treasure first or send the rival elsewhere. Half the work goes
// to the route, the rest to the other moves; the rules that fit the rival as well weigh in.
std::optional<TMove> BestAutopilot::moveAgainstRival(const ModelState &now, Route &route)
{
    const RouteSearchResult own = searchRoute(*m_model, now, route, StepWork / 2);
    m_lastWork += own.work;
    route = own.route;
    const std::optional<TMove> chosen = routeMove(*m_model, now, route);
    // Routes searched from another cell weigh their treasures from another start.
    if (!chosen || m_model->foreseesLittle())
        return chosen;
    std::int64_t predictionWeight = RivalPredictor::PredictionWeight;
    // hedges raises predictionWeight by the weights of rules that agree with the prediction, so it
    // has to run before the weight is used below.
    const std::vector<RivalAlternative> alternatives = hedges(now, own.route, predictionWeight);
    MoveWorths worth{};
    MoveRoutes routes;
    weighMoves(*m_model, now, own, predictionWeight, StepWork, worth, &routes);
    std::int64_t alternativesWeight = 0;
    for (const RivalAlternative &alternative : alternatives)
        alternativesWeight += alternative.weight;
    // With weights 1 and 3 the shares of 16000 are 4000 and 12000, the latter cut to 8000. At the
    // minimum of 6, the sixth that weighMoves gives a search is still 1. Without alternatives the
    // sum is 0, but the loop that divides by it does not run.
    for (const RivalAlternative &alternative : alternatives) {
        // The likelier a rule, the more its values count, and the more exact they must be.
        // Each search gets a unit at least, as a limit of 0 is none.
        const std::uint64_t work =
            std::clamp(HedgeWork * static_cast<std::uint64_t>(alternative.weight) /
                           static_cast<std::uint64_t>(alternativesWeight),
                       std::uint64_t{6}, OneHedgeWork);
        // The other rule goes into a copy, so m_model keeps the predicted one.
        GameModel model = *m_model;
        model.setRivalRule(alternative.rule);
        const RouteSearchResult theirs = searchRoute(model, now, own.route, work / 2);
        m_lastWork += theirs.work;
        weighMoves(model, now, theirs, alternative.weight, work, worth, nullptr);
    }
    // A move's own value serves as its index, so MoveOrder has to list the moves in the order of
    // their values. Starting from the route's move and replacing it only by a greater worth keeps
    // the route on ties.
    std::size_t best = static_cast<std::size_t>(*chosen);
    for (std::size_t i = 0; i < MoveOrder.size(); ++i)
        if (m_model->accepts(now.player, MoveOrder[i]) && worth[i] > worth[best])
            best = i;
    route = std::move(routes[best]);
    return MoveOrder[best];
}

void BestAutopilot::weighMoves(const GameModel &model, const ModelState &now,
                               const RouteSearchResult &own, std::int64_t weight,
                               std::uint64_t work, MoveWorths &worth, MoveRoutes *routes)
{
    const std::optional<TMove> routeMoveThere = routeMove(model, now, own.route);
    for (std::size_t i = 0; i < MoveOrder.size(); ++i) {
        const TMove move = MoveOrder[i];
        if (!model.accepts(now.player, move))
            continue;
        RouteSearchResult there = own;
        // The move that own starts with takes over its value without a new search. With 32000 of
        // work, own had 16000 and each other move gets 5333, so three others use up the rest.
        if (move != routeMoveThere) {
            const ModelState next = model.after(now, move);
            // A move that ends the game is worth what has been delivered by then, and nothing is
            // searched.
            there = {{}, next.delivered, true, 0};
            if (!next.over)
                there = searchRoute(model, next, own.route, work / 6);
            m_lastWork += there.work;
        }
        worth[i] += weight * there.value;
        if (routes)
            (*routes)[i] = std::move(there.route);
    }
}

std::vector<RivalAlternative> BestAutopilot::hedges(const ModelState &now, const Route &route,
                                                    std::int64_t &predictionWeight)
{
    // The rival's cells as the route's first moves are played out under a rule.
    const auto rivalWalk = [&](const RivalRule &rule) {
        std::vector<CellIndex> cells;
        ModelState state = now;
        // The player's moves are chosen on m_model, whatever rule is walked; only the rival's
        // replies follow the rule given. The walk ends early when the game is over or the route
        // has no move left.
        for (std::optional<TMove> move; !state.over && cells.size() < HedgeHorizon &&
                                        (move = routeMove(*m_model, state, route));) {
            m_model->play(state, *move, rule);
            cells.push_back(state.rival);
        }
        m_lastWork += cells.size();
        return cells;
    };
    const std::vector<CellIndex> predicted = rivalWalk(m_model->rivalRule());
    std::vector<RivalAlternative> hedges;
    std::vector<std::vector<CellIndex>> walks;
    // Rules with the same walk are merged, as they would lead to the same replies. If the first of
    // weight 2 walks as predicted and two of weights 3 and 1 share another walk, predictionWeight
    // grows by 2 and one hedge of weight 4 remains.
    for (const RivalAlternative &alternative : m_rival.alternatives(m_model->rivalRule())) {
        std::vector<CellIndex> walk = rivalWalk(alternative.rule);
        if (walk == predicted) {
            predictionWeight += alternative.weight;
            continue;
        }
        // walks and hedges grow together, so a position in one is the position in the other.
        const auto alike = std::find(walks.begin(), walks.end(), walk);
        if (alike != walks.end()) {
            hedges[static_cast<std::size_t>(alike - walks.begin())].weight += alternative.weight;
            continue;
        }
        hedges.push_back(alternative);
        walks.push_back(std::move(walk));
    }
    return hedges;
}

std::optional<ModelState> BestAutopilot::observe()
{
    bool rebuild = !m_model;
    // The reply to the move sent is the state the first step after it sees, and no other.
    const std::optional<SentMove> sent = std::exchange(m_sent, std::nullopt);
    if (sent && m_model) {
        rebuild = m_rules.learn(sent->before, sent->move, m_state) || rebuild;
        // The move made is read from the player's cells, not taken from the move sent. If no
        // single accepted move joins them, the rival is not observed. This uses the model that
        // modelBefore belongs to, so it comes before any rebuilding.
        if (isOnBoard(m_state.PlayerPos))
            if (const std::optional<TMove> made =
                    moveBetween(sent->modelBefore.player, cellIndex(m_state.PlayerPos));
                made && m_model->accepts(sent->modelBefore.player, *made))
                m_rival.observe(*m_model, sent->modelBefore, *made, m_state);
    }
    std::optional<ModelState> now;
    if (!rebuild)
        now = m_model->read(m_state);
    if (!now) {
        // The new model is built beside the old one, which it is given a pointer to, and replaces
        // it only afterwards. If none can be built, m_model is left empty and the next step tries
        // again.
        std::optional<GameModel> model =
            GameModel::of(m_state, m_rules, m_model ? &*m_model : nullptr);
        m_model = std::move(model);
        m_routeIsBest = false;
        if (!m_model)
            return std::nullopt;
        now = m_model->read(m_state);
        if (!now)
            return std::nullopt;
    }
    if (!sent || *now != sent->expected)
        m_routeIsBest = false;
    // The prediction comes last, since it needs the current model and what the rival was just seen
    // doing. A changed rule makes the finished route doubtful, so it is searched again.
    const RivalRule rule = m_rival.prediction(*m_model, *now);
    if (rule != m_model->rivalRule()) {
        m_model->setRivalRule(rule);
        m_routeIsBest = false;
    }
    return now;
}

std::optional<TMove> BestAutopilot::moveBetween(CellIndex from, CellIndex to)
{
    for (const TMove move : MoveOrder)
        if (neighbour(from, move) == to)
            return move;
    return std::nullopt;
}
