// poklady-match: the autopilot plays whole games headless and reports what each brought.

#include "base/failure.h"
#include "boardtext.h"
#include "localserver.h"
#include "matchgame.h"
#include "matchoptions.h"
#include "matchreport.h"
#include "progressbar.h"
#include "replyarchive.h"
#include "transport/curltransport.h"

#include <unistd.h>

#include <QStringList>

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
                            HttpTransport &transport)
{
    GameSetup setup{options.host, options.port, options.strategy};
    try {
        std::optional<LocalServer> server;
        if (options.local) {
            // Each game has a server of its own, so that its board follows from its seed
            // alone, whichever job plays it.
            server.emplace(
                LocalServerSettings{
                    options.seed
                        ? std::optional(*options.seed + static_cast<std::uint64_t>(number - 1))
                        : std::nullopt,
                    options.rival, options.treasures, options.moves},
                options.rules);
            setup.rules = options.rules;
            setup.host = QStringLiteral("127.0.0.1");
            setup.port = server->port();
        }
        std::optional<ReplyArchive> archive;
        if (!options.saveDir.isEmpty())
            archive.emplace(options.saveDir, number);
        const bool terminal = isatty(STDOUT_FILENO) == 1;
        return playGame(transport, setup, [&](const ReplySeen &seen) {
            if (archive)
                archive->save(seen.reply.bytes);
            if (options.watch)
                showReply(seen, options.delayMs, terminal);
        });
    } catch (const Failure &failure) {
        GameResult result;
        result.reason = failure.text();
        return result;
    }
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
    if (options.local)
        stopLocalServersOnSignals();

    std::vector<GameResult> results(static_cast<std::size_t>(options.games));
    std::atomic<std::int32_t> nextGame = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        std::optional<ProgressBar> progress;
        if (!options.watch)
            progress.emplace(results.size());
        const auto playGames = [&] {
            CurlTransport transport;
            for (std::int32_t i = nextGame++; i < options.games; i = nextGame++) {
                results[static_cast<std::size_t>(i)] = playNumberedGame(options, i + 1, transport);
                if (progress)
                    progress->advance();
            }
        };
        std::vector<std::jthread> jobs;
        for (std::int32_t i = 1; i < std::min(options.jobs, options.games); ++i)
            jobs.emplace_back(playGames);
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
