#pragma once

#include "autopilotphase.h"
#include "game/gamestate.h"
#include "pathing/movesender.h"

#include <QString>

#include <optional>
#include <vector>

inline const QString PlanUsedUpText = QStringLiteral("Argument out of range");
inline const QString NoPlanText =
    QStringLiteral("Hluboký mód nemá plán: nejprve zvolte „Vyber nejlepsi reseni“");

// The autopilot's state machine: it walks to a treasure, chosen by value per walk cost or
// taken from the plan in the deep mode, then walks home, and repeats. Its phase, walk and plan
// are fields of its owner, which keeps them between steps.
class AutopilotStepper
{
public:
    AutopilotStepper(const TGameState &state, TAutopilotPhase &phase,
                     std::optional<std::vector<TMove>> &currentPath,
                     std::optional<std::vector<TPoint>> &plan, MoveSender sendMove);

    // Sends at most one move. A failure ends the step and keeps what it changed before; a move
    // leaves the walk only once it has been sent.
    void step(bool deepMode);
    // Back to choosing a target, with no walk; the plan stays.
    void startOver();

private:
    bool sendNextMove();
    void storeWalkHome();
    void storePlannedWalk();

    const TGameState &m_state;
    TAutopilotPhase &m_phase;
    std::optional<std::vector<TMove>> &m_currentPath;
    // The last element is the next target of the deep mode; absent before any search.
    std::optional<std::vector<TPoint>> &m_plan;
    MoveSender m_sendMove;
};
