#include "bestautopilot.h"

BestAutopilot::BestAutopilot(const TGameState &state, MoveSender sendMove)
    : m_state(state), m_sendMove(std::move(sendMove)),
      m_stepper(state, m_phase, m_currentPath, m_plan, m_sendMove)
{}

void BestAutopilot::step()
{
    if (m_state.GameId < 0)
        return;
    if (!m_fallback && !modelAgrees())
        fallBack();
    if (m_fallback) {
        m_stepper.step(false);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + StepTime;
    const ModelState now = *m_expected;
    std::optional<TMove> move;
    if (m_model->hasRival()) {
        move = moveAgainstRival(now, deadline);
    } else {
        if (!m_routeIsBest) {
            RouteSearchResult found = searchRoute(*m_model, now, m_route, StepWork, deadline);
            m_route = std::move(found.route);
            m_routeIsBest = found.complete;
        }
        move = routeMove(*m_model, now, m_route);
    }
    if (!move)
        return;
    // Until the reply has come the state stays as it is, so that a failed request is no
    // disagreement.
    m_sendMove(*move);
    m_expected = m_model->after(now, *move);
}

// The route's move, or another that the best route found from where it leads beats: a step off
// the shortest walk may take a treasure first or send the rival elsewhere. Half the work goes
// to the route, the rest to the other moves.
std::optional<TMove> BestAutopilot::moveAgainstRival(const ModelState &now,
                                                     std::chrono::steady_clock::time_point deadline)
{
    const RouteSearchResult own = searchRoute(*m_model, now, m_route, StepWork / 2, deadline);
    m_route = own.route;
    std::optional<TMove> chosen = routeMove(*m_model, now, m_route);
    if (!chosen)
        return std::nullopt;
    std::int32_t chosenValue = own.value;
    for (const TMove move : {TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru}) {
        if (move == *chosen || !m_model->accepts(now.player, move))
            continue;
        const ModelState next = m_model->after(now, move);
        RouteSearchResult there{{}, next.delivered, true};
        if (!next.over)
            there = searchRoute(*m_model, next, own.route, StepWork / 6, deadline);
        if (there.value > chosenValue) {
            chosen = move;
            chosenValue = there.value;
            m_route = std::move(there.route);
        }
    }
    return chosen;
}

void BestAutopilot::startOver()
{
    m_model.reset();
    m_expected.reset();
    m_route.clear();
    m_routeIsBest = false;
    m_fallback = false;
    m_stepper.startOver();
}

bool BestAutopilot::modelAgrees()
{
    if (!m_model || m_state.GameId != m_gameId) {
        startOver();
        m_gameId = m_state.GameId;
        m_model = GameModel::of(m_state);
        if (!m_model)
            return false;
        m_expected = m_model->read(m_state);
        return m_expected.has_value();
    }
    const std::optional<ModelState> seen = m_model->read(m_state);
    if (!seen)
        return false;
    if (seen == m_expected)
        return true;
    // A move made by hand since the last step: the reply to one of the moves the model knows,
    // from a place the route was not searched for.
    for (const TMove move : {TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru})
        if (m_model->accepts(m_expected->player, move) &&
            m_model->after(*m_expected, move) == *seen) {
            m_expected = seen;
            m_routeIsBest = false;
            return true;
        }
    return false;
}

void BestAutopilot::fallBack()
{
    m_fallback = true;
    m_stepper.startOver();
    // What is carried goes home first, by a walk the stepper seeks from where the player stands.
    if (m_state.Carried > 0)
        m_phase = TAutopilotPhase::apToHome;
}
