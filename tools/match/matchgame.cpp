/*
 * Plays one game against a server from the start request to its end and sums it up as a
 * GameResult. play() loops over step(), which lets the player, the best autopilot or the stepper
 * choose a move; each of them reaches the server through send() and fetch(), and fetch() applies
 * the reply to the shared state. The loop ends when a reply brings the game-over line, when a step
 * sends nothing, or when something throws. The helpers at the end read final counts from that
 * line.
 */
#include "matchgame.h"

#include "autopilot/autopilotstepper.h"
#include "autopilot/plansearch.h"
#include "base/failure.h"
#include "best/bestautopilot.h"
#include "best/routesearch.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "rivaloptimum.h"

#include <QRegularExpression>

#include <exception>

namespace {

// Without a rival the state alone is enough; with one, the search also needs the rules and a
// position from gamePosition, otherwise there is no figure.
std::optional<std::int32_t> optimum(const TGameState &state,
                                    const std::optional<server::GameRules> &rules)
{
    if (rules && rules->newTreasures)
        return std::nullopt;
    if (!state.HasRival)
        return optimumWithoutRival(state);
    const std::optional<GamePosition> position = gamePosition(state);
    if (!rules || !position)
        return std::nullopt;
    return searchRivalOptimum(*position, *rules, RivalOptimumWork).value;
}

// What one game keeps between steps, as the window does.
class MatchGame
{
public:
    // The lambdas capture this, so the object must stay where it was built; playGame uses it in
    // place.
    MatchGame(HttpTransport &transport, const GameSetup &setup, const ReplyObserver &observer)
        : m_transport(transport), m_setup(setup), m_observer(observer),
          m_stepper(m_state, m_phase, m_currentPath, m_plan, [this](TMove move) { send(move); }),
          m_best(m_state, [this](TMove move) { send(move); })
    {}

    GameResult play();

private:
    void fetch(const QString &url, std::optional<TMove> move);
    void send(TMove move);
    void searchPlan();
    // Whether the step sent a move; false when there was nothing to fetch.
    bool step();

    HttpTransport &m_transport;
    const GameSetup &m_setup;
    const ReplyObserver &m_observer;
    TGameState m_state;
    TAutopilotPhase m_phase = TAutopilotPhase::apChooseTarget;
    std::optional<std::vector<TMove>> m_currentPath;
    std::optional<std::vector<TPoint>> m_plan;
    AutopilotStepper m_stepper;
    BestAutopilot m_best;
    std::int32_t m_totalMoves = 0;
    std::int32_t m_moves = 0;
    // Cleared by step() and set by send(), this tells step() whether an autopilot made a move.
    bool m_sent = false;
    std::optional<QString> m_gameOver;
    std::optional<HttpBody> m_lastReply;
    std::int32_t m_refusedInRow = 0;
    bool m_rival = false;
};

GameResult MatchGame::play()
{
    GameResult result;
    // A failure leaves the ending at its default and fills only the reason; the counts below are
    // still taken from the last state reached.
    try {
        fetch(startUrl(m_setup.host, m_setup.port), std::nullopt);
        result.gameId = m_state.GameId;
        if (!m_gameOver)
            result.optimum = optimum(m_state, m_setup.rules);
        if (m_setup.strategy == MatchStrategy::plan && !m_gameOver)
            searchPlan();
        while (!m_gameOver && step()) {
        }
        if (m_gameOver && m_setup.player) {
            // The game is already over, so a Failure from the player here does not alter the
            // result.
            try {
                m_setup.player->ended(*m_lastReply);
            } catch (const Failure &) {
            }
        }
        if (m_gameOver) {
            result.ending = GameEnding::gameOver;
            result.reason = *m_gameOver;
        } else {
            result.ending = GameEnding::nothingToFetch;
        }
    } catch (const Failure &failure) {
        result.reason = failure.text();
    } catch (const std::exception &failure) {
        result.reason = QString::fromUtf8(failure.what());
    }
    result.moves = m_moves;
    result.carried = m_state.Carried;
    result.delivered = m_state.Delivered;
    if (m_gameOver) {
        // With 3 delivered and 2 carried before, a last line saying "Odneseno: 5" gives 5
        // delivered and 0 carried.
        result.delivered = deliveredAtEnd(*m_gameOver, m_state.Delivered);
        // A delivery on the last move means that the player stepped home and carries nothing.
        if (result.delivered != m_state.Delivered)
            result.carried = 0;
    }
    // A rival may show in the last line alone, as when the game ends at its first reply.
    if (m_rival || (m_gameOver && m_gameOver->contains(QStringLiteral("soupeř odnesl"))))
        result.rivalDelivered = m_gameOver
                                    ? rivalDeliveredAtEnd(*m_gameOver, m_state.RivalDelivered)
                                    : m_state.RivalDelivered;
    return result;
}

void MatchGame::fetch(const QString &url, std::optional<TMove> move)
{
    const HttpBody reply = m_transport.get(url);
    // After "Konec hry" the state keeps the counters of the reply before, as in the window.
    const ReplyResult result = applyReply(m_state, decodeBody(reply.bytes, reply.contentType));
    if (result.outcome == ReplyOutcome::GameOver)
        m_gameOver = result.message;
    m_rival = m_rival || m_state.HasRival;
    m_refusedInRow = result.outcome == ReplyOutcome::Error ? m_refusedInRow + 1 : 0;
    m_lastReply = reply;
    // No move means the start reply, whose MovesLeft is kept as the game's total; a refused move
    // is not counted, the one that ends the game is.
    if (!move)
        m_totalMoves = m_state.MovesLeft;
    else if (result.outcome != ReplyOutcome::Error)
        ++m_moves;
    if (m_observer)
        m_observer({reply, result, m_state, m_totalMoves, move});
}

void MatchGame::send(TMove move)
{
    // Set before fetching, so that a Failure from the request cannot pass for a step that sent
    // nothing.
    m_sent = true;
    fetch(moveUrl(m_setup.host, m_setup.port, m_state.GameId, move), move);
}

void MatchGame::searchPlan()
{
    m_plan = ComputeBestPlan(m_state).Targets;
}

bool MatchGame::step()
{
    m_sent = false;
    if (m_setup.player) {
        // A reply that is not an error resets the count, so only an unbroken run of refusals ends
        // the game.
        if (m_refusedInRow >= RefusedMovesLimit)
            throw Failure(
                QStringLiteral("Server odmítl %1 tahů hráče za sebou.").arg(RefusedMovesLimit));
        const std::optional<TMove> move = m_setup.player->move(*m_lastReply);
        if (move)
            send(*move);
        return m_sent;
    }
    if (m_setup.strategy == MatchStrategy::best) {
        m_best.step();
        return m_sent;
    }
    const bool deepMode = m_setup.strategy == MatchStrategy::plan;
    try {
        m_stepper.step(deepMode);
    } catch (const Failure &failure) {
        // Retried only when the plan ran out before anything was sent; after a sent move, a second
        // try could play two moves in one step.
        if (!deepMode || failure.text() != PlanUsedUpText || m_sent)
            throw;
        // A used-up plan is sought again from where the game now stands; an empty one leaves
        // nothing to fetch.
        searchPlan();
        if (m_plan->empty())
            return false;
        // A Failure from this second try is not caught here and ends the game in play().
        m_stepper.step(deepMode);
    }
    return m_sent;
}

} // namespace

GameResult playGame(HttpTransport &transport, const GameSetup &setup, const ReplyObserver &observer)
{
    return MatchGame(transport, setup, observer).play();
}

std::int32_t deliveredAtEnd(const QString &gameOverLine, std::int32_t lastDelivered)
{
    // Nine digits at most fit an int32; without the figure the last known count stands.
    static const QRegularExpression figure(QStringLiteral("Odneseno: (\\d{1,9})"));
    const QRegularExpressionMatch match = figure.match(gameOverLine);
    return match.hasMatch() ? match.captured(1).toInt() : lastDelivered;
}

std::int32_t rivalDeliveredAtEnd(const QString &gameOverLine, std::int32_t lastDelivered)
{
    static const QRegularExpression figure(QStringLiteral("soupeř odnesl: (\\d{1,9})"));
    const QRegularExpressionMatch match = figure.match(gameOverLine);
    return match.hasMatch() ? match.captured(1).toInt() : lastDelivered;
}
