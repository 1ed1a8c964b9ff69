// poklady-match: the autopilot plays whole games headless and reports what each brought.

#include "base/failure.h"
#include "boardtext.h"
#include "game/gamerequests.h"
#include "jobserver.h"
#include "matchgame.h"
#include "matchoptions.h"
#include "matchreport.h"
#include "progressbar.h"
#include "replyarchive.h"
#include "transport/curltransport.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int usageExitCode = 2;
constexpr int failedGameExitCode = 1;

// Shows each reply of a watched game: redrawn in place on a terminal, appended otherwise.
void showReply(const ReplySeen &seen, std::int32_t delayMs, bool terminal)
{
    const bool message =
        seen.result.outcome == ReplyOutcome::GameOver || seen.result.outcome == ReplyOutcome::Error;
    const std::string board = boardText(
        {seen.state, seen.totalMoves, seen.move, message ? seen.result.message.toStdString() : ""},
        terminal);
    std::cout << (terminal ? "\x1b[H\x1b[J" : "") << board << (terminal ? "" : "\n") << std::flush;
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

GameResult playNumberedGame(const MatchOptions &options, std::int32_t number,
                            HttpTransport &transport, std::optional<JobServer> &localServer)
{
    GameSetup setup{options.host, options.port, options.strategy};
    try {
        if (localServer) {
            setup.rules = options.rules;
            setup.host = QStringLiteral("127.0.0.1");
            setup.port = localServer->portFor(number);
        }
        std::optional<ReplyArchive> archive;
        if (!options.saveDir.isEmpty())
            archive.emplace(options.saveDir, number);
        const bool terminal = isatty(STDOUT_FILENO) == 1;
        GameResult result = playGame(transport, setup, [&](const ReplySeen &seen) {
            if (archive)
                archive->save(seen.reply.bytes);
            if (options.watch)
                showReply(seen, options.delayMs, terminal);
        });
        if (localServer && !endedWell(result))
            localServer->forget();
        // A job's server numbers the games it dealt, not the run's.
        if (localServer && result.gameId > 0)
            result.gameId = number;
        return result;
    } catch (const Failure &failure) {
        if (localServer)
            localServer->forget();
        GameResult result;
        result.reason = failure.text();
        return result;
    }
}

// Why the run cannot start: a server that takes no connection, or a --save folder that cannot
// be made or written to; none when it can. The server comes first, so that a run stopped by it
// leaves no folder behind.
std::optional<QString> cannotStart(const MatchOptions &options, const CurlTransportSettings &net)
{
    if (!options.local) {
        try {
            CurlTransport(net).connect(startUrl(options.host, options.port));
        } catch (const Failure &failure) {
            return failure.text();
        }
    }
    if (!options.saveDir.isEmpty()) {
        const QFileInfo folder(options.saveDir);
        if (!QDir().mkpath(options.saveDir) || !folder.isDir() || !folder.isWritable())
            return QStringLiteral("Do složky %1 pro --save nelze zapisovat.").arg(options.saveDir);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedOptions parsed = parseMatchOptions(arguments);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::cout << matchUsage;
        return 0;
    }
    if (std::holds_alternative<VersionRequest>(parsed)) {
        std::cout << matchVersion;
        return 0;
    }
    if (const auto *error = std::get_if<OptionsError>(&parsed)) {
        std::cerr << error->text.toStdString() << "\n\n" << matchUsage;
        return usageExitCode;
    }
    const MatchOptions &options = std::get<MatchOptions>(parsed);
    if (!options.saveDir.isEmpty()) {
        if (const std::optional<QString> occupied =
                occupiedGameFolder(options.saveDir, options.games)) {
            std::cerr << QStringLiteral("Složka %1 už obsahuje odpovědi jiné hry; zvolte jinou "
                                        "složku pro --save nebo ji vyprázdněte.")
                             .arg(*occupied)
                             .toStdString()
                      << "\n";
            return usageExitCode;
        }
    }
    const CurlTransportSettings net{std::chrono::seconds(options.timeoutSeconds), true};
    if (const std::optional<QString> reason = cannotStart(options, net)) {
        std::cerr << reason->toStdString() << "\n";
        return failedGameExitCode;
    }
    if (options.local)
        stopLocalServersOnSignals();

    std::vector<GameResult> results(static_cast<std::size_t>(options.games));
    std::atomic<std::int32_t> nextGame = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        std::optional<ProgressBar> progress;
        if (!options.watch)
            progress.emplace(results.size());
        const std::int32_t jobs = std::min(options.jobs, options.games);
        // A local server serves a job's games in a row, so the jobs take them a few at a time.
        const std::int32_t stretch = options.local ? std::max(1, options.games / (jobs * 4)) : 1;
        const auto playGames = [&] {
            CurlTransport transport(net);
            std::optional<JobServer> localServer;
            if (options.local)
                localServer.emplace(LocalServerSettings{options.seed, options.rival,
                                                        options.treasures, options.moves},
                                    options.rules);
            for (std::int32_t first = nextGame.fetch_add(stretch); first < options.games;
                 first = nextGame.fetch_add(stretch))
                for (std::int32_t i = first; i < std::min(first + stretch, options.games); ++i) {
                    results[static_cast<std::size_t>(i)] =
                        playNumberedGame(options, i + 1, transport, localServer);
                    if (progress)
                        progress->advance();
                }
        };
        std::vector<std::jthread> threads;
        for (std::int32_t i = 1; i < jobs; ++i)
            threads.emplace_back(playGames);
        playGames();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const MatchSummary summary = summarize(results, seconds);
    if (options.json)
        std::cout << matchJson(results, summary)
                         .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    else
        std::cout << matchTable(results, summary);
    for (const GameResult &game : results)
        if (!endedWell(game))
            return failedGameExitCode;
    return 0;
}
