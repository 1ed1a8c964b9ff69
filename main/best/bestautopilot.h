#pragma once

#include "game/gamestate.h"
#include "gamemodel.h"
#include "moverules.h"
#include "pathing/movesender.h"
#include "rivalpredictor.h"
#include "routesearch.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

inline const QString BestGameOverText = QStringLiteral("Hra skončila");
inline const QString BestOffBoardText =
    QStringLiteral("Hráč nebo jeho domov stojí mimo hrací plochu");
inline const QString BestNothingToFetchText = QStringLiteral("Žádný poklad už nelze donést domů");

// The strongest way to play: a route over the treasures, searched on a model of the rules and
// the rival and kept between replies, one move per step; with a rival each step also weighs the
// other moves by the best route from where they lead. Every step starts from the state the
// last reply shows: what the replies taught about the moves and the rival corrects the model,
// and a reply the model did not predict costs a new search, never the strategy.
class BestAutopilot
{
public:
    // Work of one step's searches under the prediction, whatever the board; 3 to 4 ms here.
    static constexpr std::uint64_t StepWork = 32000;
    // Work of the searches under the rules that fit as well: shared by their weights, and at
    // most OneHedgeWork each.
    static constexpr std::uint64_t HedgeWork = StepWork / 2;
    static constexpr std::uint64_t OneHedgeWork = StepWork / 4;
    // Moves of the route over which the rules' walks of the rival are compared.
    static constexpr std::size_t HedgeHorizon = 100;

    BestAutopilot(const TGameState &state, MoveSender sendMove);

    // Sends at most one move; none once the game is over or nothing is worth a move. A failure
    // to send ends the step and leaves what was learnt.
    void step();
    // For a new game, against the same server: the rival's rule seen last leads.
    void startOver();

    // Why the last step sent nothing; empty when it sent a move.
    const QString &idleReason() const { return m_idleReason; }
    // The work the last step's searches did, at most about StepWork and HedgeWork together.
    std::uint64_t lastStepWork() const { return m_lastWork; }
    const MoveRules &moveRules() const { return m_rules; }
    const RivalPredictor &rivalPredictor() const { return m_rival; }
    const GameModel *model() const { return m_model ? &*m_model : nullptr; }

private:
    // The model of the state the last reply shows, after learning from the reply to the move
    // last sent; none when the state lies outside what any model covers.
    std::optional<ModelState> observe();
    std::optional<TMove> moveAgainstRival(const ModelState &now, Route &route);
    // What each move is worth under model, weight times what the best route found from where it
    // leads delivers, added to worth; own is the route searched from now with half the work,
    // and each other move's route is searched with a sixth.
    using MoveWorths = std::array<std::int64_t, MoveOrder.size()>;
    using MoveRoutes = std::array<Route, MoveOrder.size()>;
    void weighMoves(const GameModel &model, const ModelState &now, const RouteSearchResult &own,
                    std::int64_t weight, std::uint64_t work, MoveWorths &worth, MoveRoutes *routes);
    // The rules that fit the rival as well as the prediction and would play the route out
    // otherwise, with their weights; where several would play it alike, the first.
    std::vector<RivalAlternative> hedges(const ModelState &now, const Route &route,
                                         std::int64_t &predictionWeight);
    // The move that the player made from `from` to `to`, if a single one did.
    static std::optional<TMove> moveBetween(CellIndex from, CellIndex to);

    const TGameState &m_state;
    MoveSender m_sendMove;
    std::int32_t m_gameId = 0;
    MoveRules m_rules;
    RivalPredictor m_rival;
    std::optional<GameModel> m_model;

    // The last move sent, the state it was sent from and the model's prediction of its reply.
    struct SentMove
    {
        TGameState before;
        ModelState modelBefore;
        TMove move;
        ModelState expected;
    };
    std::optional<SentMove> m_sent;
    // Treasures by their cells, as the route outlives a model.
    std::vector<CellIndex> m_route;
    // Without a moving rival, once a search has run to its end on the state predicted.
    bool m_routeIsBest = false;

    QString m_idleReason;
    std::uint64_t m_lastWork = 0;
};
