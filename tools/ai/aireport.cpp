/*
 * Builds one JSON report from the results of the replies and the state they left: the state
 * itself, the target the autopilot would choose, the paths to it and home, the plan if asked for,
 * and the best strategy's next move. aiReport() puts it together from small converters, one for
 * each kind of value. Keys come out in the order in which they are added, because the JSON type is
 * the ordered one. The "ms" values are measured, so they differ from run to run.
 */
#include "aireport.h"

#include "autopilot/plansearch.h"
#include "autopilot/targetchoice.h"
#include "base/failure.h"
#include "best/bestautopilot.h"
#include "pathing/pathfinder.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>

namespace {

using json = nlohmann::ordered_json;

json point(TPoint p)
{
    return json::array({p.X, p.Y});
}

// The switch has no default, so a compiler can warn when an outcome is added without a name. The
// empty string is reached only by a value outside the enumeration.
const char *outcomeName(ReplyOutcome outcome)
{
    switch (outcome) {
    case ReplyOutcome::Normal:
        return "normal";
    case ReplyOutcome::Stopped:
        return "stopped";
    case ReplyOutcome::GameOver:
        return "game-over";
    case ReplyOutcome::Error:
        return "error";
    }
    return "";
}

// Null for the other outcomes, so that the list of messages keeps one entry per reply and lines up
// with the list of outcomes.
json message(const ReplyResult &result)
{
    if (result.outcome == ReplyOutcome::GameOver || result.outcome == ReplyOutcome::Error)
        return result.message.toStdString();
    return nullptr;
}

char cellLetter(const TCell &cell)
{
    switch (cell.Kind) {
    case TCellKind::ckEmpty:
        return '.';
    case TCellKind::ckWall:
        return 'X';
    case TCellKind::ckTreasure:
        return 'T';
    }
    return '?';
}

json stateJson(const TGameState &s)
{
    json board = json::array();
    json values = json::array();
    for (int y = 0; y < BoardSize; ++y) {
        std::string row;
        json rowValues = json::array();
        for (int x = 0; x < BoardSize; ++x) {
            // The board is indexed by column first, but the report lists rows: Board[6][5] becomes
            // the seventh letter of the sixth string, and its value stands at the same place in
            // Values.
            row += cellLetter(s.Board[x][y]);
            rowValues.push_back(s.Board[x][y].Value);
        }
        board.push_back(row);
        values.push_back(rowValues);
    }
    return {
        {"GameId", s.GameId},
        {"MovesLeft", s.MovesLeft},
        {"PlayerPos", point(s.PlayerPos)},
        {"Carried", s.Carried},
        {"Delivered", s.Delivered},
        {"HomePos", point(s.HomePos)},
        {"RivalPos", point(s.RivalPos)},
        {"RivalCarried", s.RivalCarried},
        {"RivalDelivered", s.RivalDelivered},
        {"RivalHomePos", point(s.RivalHomePos)},
        {"HasRival", s.HasRival},
        {"Board", board},
        {"Values", values},
    };
}

// The result is an array of move names, or an object with "error" when the search throws a
// Failure; a reader tells them apart by type. A path that fails this way does not cost the rest of
// the report.
json walk(const TBoard &board, TPoint start, TPoint target)
{
    try {
        json moves = json::array();
        for (TMove move : FindPath(board, start, target))
            moves.push_back(moveName(move));
        return moves;
    } catch (const Failure &failure) {
        return {{"error", failure.text().toStdString()}};
    }
}

json plan(const TGameState &state)
{
    const auto started = std::chrono::steady_clock::now();
    const TPlanResult result = ComputeBestPlan(state);
    // Taken before the targets are converted, so only the search is timed.
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    json targets = json::array();
    for (TPoint target : result.Targets)
        targets.push_back(point(target));
    return {{"Targets", targets}, {"Total", result.Total}, {"ms", elapsed.count()}};
}

// The best strategy's next move from this state alone, as at the start of its game, and the
// time it took to decide.
json best(const TGameState &state)
{
    // Filled by the callback during step(). Still empty afterwards, it means that the strategy
    // made no move, and the reason is reported instead.
    std::optional<TMove> chosen;
    BestAutopilot autopilot(state, [&](TMove move) { chosen = move; });
    const auto started = std::chrono::steady_clock::now();
    autopilot.step();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    // The letter is wrapped in a string because a bare char would be written as a number.
    json decision = {{"move", chosen ? json(std::string(1, moveLetter(*chosen))) : json(nullptr)},
                     {"ms", elapsed.count()}};
    if (!chosen)
        decision["reason"] = autopilot.idleReason().toStdString();
    return decision;
}

} // namespace

nlohmann::ordered_json aiReport(const AiReportInput &input)
{
    json outcomes = json::array();
    json messages = json::array();
    for (const ReplyResult &result : input.replies) {
        outcomes.push_back(outcomeName(result.outcome));
        messages.push_back(message(result));
    }

    const TGameState &state = input.state;
    // NoPoint stands for no target. Its coordinates are still reported under ChooseTarget, but the
    // path is null, since there is nowhere to walk.
    const TPoint target = ChooseTarget(state.Board, state.PlayerPos);
    json report = {
        {"outcomes", outcomes},
        {"messages", messages},
        {"state", stateJson(state)},
        {"ChooseTarget", point(target)},
        {"PathToTarget",
         target == NoPoint ? json(nullptr) : walk(state.Board, state.PlayerPos, target)},
        {"PathHome", walk(state.Board, state.PlayerPos, state.HomePos)},
    };
    // Without a plan the key is left out, not set to null.
    if (input.withPlan)
        report["Plan"] = plan(state);
    report["Best"] = best(state);
    return report;
}
