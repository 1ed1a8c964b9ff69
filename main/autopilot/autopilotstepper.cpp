#include "autopilotstepper.h"

#include "base/failure.h"
#include "pathing/pathfinder.h"
#include "targetchoice.h"

AutopilotStepper::AutopilotStepper(const TGameState &state, TAutopilotPhase &phase,
                                   std::optional<std::vector<TMove>> &currentPath,
                                   std::optional<std::vector<TPoint>> &plan, MoveSender sendMove)
    : m_state(state), m_phase(phase), m_currentPath(currentPath), m_plan(plan),
      m_sendMove(std::move(sendMove))
{}

void AutopilotStepper::step(bool deepMode)
{
    // Every pass ends the step or moves on to the next phase, and the round always ends: a
    // chosen treasure's walk is empty only with the player on a treasure cell, from where no
    // walk home starts, and in the deep mode each round uses up a planned target.
    for (;;) {
        switch (m_phase) {
        case TAutopilotPhase::apChooseTarget:
            if (deepMode) {
                storePlannedWalk();
            } else {
                const TPoint target = ChooseTarget(m_state.Board, m_state.PlayerPos);
                if (target.X < 0)
                    return;
                m_currentPath.reset();
                m_currentPath = FindPath(m_state.Board, m_state.PlayerPos, target);
            }
            m_phase = TAutopilotPhase::apToTreasure;
            break;
        case TAutopilotPhase::apToTreasure:
            // The target is not stored: the walk is followed to its end even when the
            // treasure has gone, and an absent walk counts as one used up.
            if (sendNextMove())
                return;
            m_phase = TAutopilotPhase::apToHome;
            storeWalkHome();
            break;
        case TAutopilotPhase::apToHome:
            // Absent only after a failed walk home: the player still carries the treasure, so
            // the walk home is sought again from where the player now stands.
            if (!m_currentPath)
                storeWalkHome();
            if (sendNextMove())
                return;
            m_phase = TAutopilotPhase::apChooseTarget;
            break;
        }
    }
}

void AutopilotStepper::startOver()
{
    m_phase = TAutopilotPhase::apChooseTarget;
    m_currentPath.reset();
}

bool AutopilotStepper::sendNextMove()
{
    if (!m_currentPath || m_currentPath->empty())
        return false;
    m_sendMove(m_currentPath->front());
    // Also after a "Chyba" reply: the server refused the move, and the walk goes on without it.
    m_currentPath->erase(m_currentPath->begin());
    return true;
}

void AutopilotStepper::storeWalkHome()
{
    m_currentPath.reset();
    m_currentPath = FindPath(m_state.Board, m_state.PlayerPos, m_state.HomePos);
}

void AutopilotStepper::storePlannedWalk()
{
    m_currentPath.reset();
    if (!m_plan)
        throw Failure(NoPlanText);
    if (m_plan->empty())
        throw Failure(PlanUsedUpText);
    m_currentPath = FindPath(m_state.Board, m_state.PlayerPos, m_plan->back());
    // Only a target whose walk was found is used up; a walled-in one is tried again.
    m_plan->pop_back();
}
