#pragma once

#include "autopilot/autopilotphase.h"
#include "autopilot/autopilotstepper.h"
#include "game/gamestate.h"
#include "gamemodel.h"
#include "routesearch.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The strongest way to play: a route over the treasures, searched on a model of our server's
// rules and its rival and kept between replies, one move per step; with a rival each step also
// weighs the other moves by the best route from where they lead. It trusts the model only
// while every reply is the one the model predicted; from the first that is not, it plays the
// greedy autopilot's rules for the rest of the game.
class BestAutopilot
{
public:
    // Work of one step's search: about 3 ms here, whatever the board; on a busy or slow
    // machine the time limit ends it first.
    static constexpr std::uint64_t StepWork = 35000;
    static constexpr std::chrono::microseconds StepTime{3500};

    BestAutopilot(const TGameState &state, MoveSender sendMove);

    // Sends at most one move; none once the game is over or nothing is worth a move. A failure
    // ends the step as the greedy autopilot's does.
    void step();
    // For a new game.
    void startOver();
    bool followsModel() const { return !m_fallback; }

private:
    // Whether the state is the one the model expected, starting a game's model at its first
    // step.
    bool modelAgrees();
    void fallBack();
    std::optional<TMove> moveAgainstRival(const ModelState &now,
                                          std::chrono::steady_clock::time_point deadline);

    const TGameState &m_state;
    MoveSender m_sendMove;
    std::optional<GameModel> m_model;
    std::int32_t m_gameId = 0;
    // The state the next step should see: the prediction for the last move sent.
    std::optional<ModelState> m_expected;
    Route m_route;
    // Without a rival, once a search has run to its end.
    bool m_routeIsBest = false;

    bool m_fallback = false;
    TAutopilotPhase m_phase = TAutopilotPhase::apChooseTarget;
    std::optional<std::vector<TMove>> m_currentPath;
    std::optional<std::vector<TPoint>> m_plan;
    AutopilotStepper m_stepper;
};
