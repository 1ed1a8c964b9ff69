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
    if (!m_routeIsBest) {
        RouteSearchResult found = searchRoute(*m_model, now, m_route, StepWork, deadline);
        m_route = std::move(found.route);
        m_routeIsBest = found.complete;
    }
    const std::optional<TMove> move = routeMove(*m_model, now, m_route);
    if (!move)
        return;
    // Until the reply has come the state stays as it is, so that a failed request is no
    // disagreement.
    m_sendMove(*move);
    m_expected = m_model->after(now, *move);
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
    return seen && seen == m_expected;
}

void BestAutopilot::fallBack()
{
    m_fallback = true;
    m_stepper.startOver();
    // What is carried goes home first, by a walk the stepper seeks from where the player stands.
    if (m_state.Carried > 0)
        m_phase = TAutopilotPhase::apToHome;
}
