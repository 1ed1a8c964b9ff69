// poklady-match: the autopilot or bots play whole games headless and report what each brought.

#include "base/failure.h"
#include "boardtext.h"
#include "botplayer.h"
#include "entrantsreport.h"
#include "game/gamerequests.h"
#include "gamerecord.h"
#include "jobserver.h"
#include "livechildren.h"
#include "matchgame.h"
#include "matchoptions.h"
#include "matchreport.h"
#include "progressbar.h"
#include "replay.h"
#include "replyarchive.h"
#include "rulesjson.h"
#include "transport/curltransport.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

// Besides bad options, an occupied --save folder and an unreadable saved game end with this code;
// a run that cannot start shares the other code with a failed game.
constexpr int usageExitCode = 2;
constexpr int failedGameExitCode = 1;

// Shows each reply of a watched game: redrawn in place on a terminal, appended otherwise.
void showReply(const ReplySeen &seen, std::int32_t delayMs, bool terminal)
{
    // Only a reply that ends the game or reports an error has its message passed on to the board
    // text.
    const bool message =
        seen.result.outcome == ReplyOutcome::GameOver || seen.result.outcome == ReplyOutcome::Error;
    const std::string board = boardText(
        {seen.state, seen.totalMoves, seen.move, message ? seen.result.message.toStdString() : ""},
        terminal);
    // On a terminal the cursor goes home and the screen below it is cleared, so the new board
    // replaces the old. The flush has to come before the sleep, or the board could stay in the
    // buffer for the whole delay.
    std::cout << (terminal ? "\x1b[H\x1b[J" : "") << board << (terminal ? "" : "\n") << std::flush;
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

// Where the entrant's games are saved: the folder itself, or one per entrant when several play.
QString entrantSaveDir(const MatchOptions &options, std::size_t entrant)
{
    // With --save out and two entrants, index 1 gives out/entrant-2; a lone entrant gives out
    // itself. The checks before the run and the games themselves ask here, so they agree on the
    // path.
    if (options.entrants.size() < 2)
        return options.saveDir;
    return QDir(options.saveDir).filePath(QStringLiteral("entrant-%1").arg(entrant + 1));
}

nlohmann::ordered_json entrantManifest(const MatchOptions &options, std::size_t index)
{
    const Entrant &entrant = options.entrants[index];
    // Counted from 1, so that it matches the entrant-N folder.
    nlohmann::ordered_json manifest = {{"number", index + 1}};
    if (entrant.strategy) {
        manifest["strategy"] = strategyName(*entrant.strategy);
    } else {
        manifest["bot"] = entrant.botText.toStdString();
        manifest["botTime"] = options.botTimeMs;
    }
    return manifest;
}

// The bot's start in a folder of its own: under the game's saved folder when there is one,
// else in scratch, a temporary folder removed with the game.
BotLaunch botLaunch(const MatchOptions &options, const Entrant &entrant, const QString &gameFolder,
                    std::optional<QTemporaryDir> &scratch)
{
    BotLaunch launch;
    // The current folder is handed over because the bot will run in another one.
    launch.arguments = botArguments(entrant.bot, QDir::currentPath());
    if (!gameFolder.isEmpty()) {
        launch.workingDir = QDir(gameFolder).filePath(QStringLiteral("bot"));
        launch.stderrFile = QDir(gameFolder).filePath(QStringLiteral("bot-stderr.txt"));
        // mkpath also succeeds when the folder is already there, so only a real failure throws.
        if (!QDir().mkpath(launch.workingDir))
            throw Failure(
                QStringLiteral("Pracovní složku bota %1 nelze vytvořit.").arg(launch.workingDir));
    } else {
        // The temporary folder is built in the caller's optional, so it outlives this function and
        // stays for as long as the bot plays.
        scratch.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("poklady-bot-XXXXXX")));
        if (!scratch->isValid())
            throw Failure(QStringLiteral("Pracovní složku bota nelze vytvořit."));
        launch.workingDir = scratch->path();
    }
    // The bot is not started in this program's folder, so it learns of that folder, and of its
    // time in milliseconds, from the environment.
    launch.environment = {{QStringLiteral("POKLADY_MATCH_DIR"), QDir::currentPath()},
                          {QStringLiteral("POKLADY_BOT_TIME"), QString::number(options.botTimeMs)}};
    return launch;
}

// One game of the run: entrant is an index from 0, number counts from 1. The seed is only written
// to the manifest; the local server gets its seeds from its own settings.
struct GamePlace
{
    std::size_t entrant = 0;
    std::int32_t number = 1;
    std::optional<std::uint64_t> seed;
};

// Plays one game and, when saving, writes its manifest. A Failure becomes the reason in the result
// instead of leaving the function, so one broken game does not stop the job's remaining ones.
GameResult playNumberedGame(const MatchOptions &options, const GamePlace &place,
                            HttpTransport &transport, std::optional<JobServer> &localServer)
{
    const Entrant &entrant = options.entrants[place.entrant];
    // A bot has no strategy of its own, so the run's general one fills the field.
    GameSetup setup{options.host, options.port, entrant.strategy.value_or(options.strategy)};
    // These stand outside the try block because the manifest is written after it, also for a game
    // that failed halfway.
    std::optional<ReplyArchive> archive;
    std::optional<GameRecord> record;
    QByteArray contentType;
    GameResult result;
    try {
        if (!options.saveDir.isEmpty()) {
            archive.emplace(entrantSaveDir(options, place.entrant), place.number);
            record.emplace(archive->folder());
        }
        // The order matters: locals are destroyed in reverse, so the bot goes before the scratch
        // folder it works in.
        std::optional<QTemporaryDir> scratch;
        std::optional<BotPlayer> bot;
        if (!entrant.strategy) {
            bot.emplace(
                botLaunch(options, entrant, archive ? archive->folder() : QString(), scratch),
                std::chrono::milliseconds(options.botTimeMs));
            // The pointer is good only inside this block, where the bot lives; after it only the
            // host and port of the setup are read.
            setup.player = &*bot;
        }
        // After the bot, so that a new server of the job starts while the bot does.
        if (localServer) {
            // The setup's own host and port are replaced, so the manifest names the address really
            // played on.
            setup.rules = options.rules;
            setup.host = QStringLiteral("127.0.0.1");
            setup.port = localServer->portFor(place.number);
        }
        const bool terminal = isatty(STDOUT_FILENO) == 1;
        result = playGame(transport, setup, [&](const ReplySeen &seen) {
            // The archive and the record are created together, so testing one is enough for both.
            if (archive) {
                // The manifest has one content type for the game: the first one that is not null.
                if (contentType.isNull())
                    contentType = seen.reply.contentType;
                archive->save(seen.reply.bytes);
                record->addRequest(seen.move);
            }
            if (options.watch)
                showReply(seen, options.delayMs, terminal);
        });
        // A game can go wrong by a bad ending here or by a Failure below; both drop the job's
        // server before the next game asks for a port.
        if (localServer && !endedWell(result))
            localServer->forget();
        // A job's server numbers the games it dealt, not the run's.
        if (localServer && result.gameId > 0)
            result.gameId = place.number;
    } catch (const Failure &failure) {
        if (localServer)
            localServer->forget();
        result.reason = failure.text();
    }
    if (record) {
        nlohmann::ordered_json line = gameJson(static_cast<std::size_t>(place.number), result);
        // A rival's delivery that is not known is written as null, so the key is present either
        // way.
        line["rival"] = result.rivalDelivered ? nlohmann::ordered_json(*result.rivalDelivered)
                                              : nlohmann::ordered_json(nullptr);
        try {
            // The replay reads game, result, and the server's local and rules back from this
            // manifest, so renaming those keys would break games already saved. Absent options are
            // written as null.
            record->writeManifest(
                {{"program", "poklady-match " POKLADY_VERSION},
                 {"game", place.number},
                 {"entrant", entrantManifest(options, place.entrant)},
                 {"server",
                  {{"local", options.local},
                   {"host", setup.host.toStdString()},
                   {"port", setup.port},
                   {"seed", place.seed ? nlohmann::ordered_json(*place.seed) : nullptr},
                   {"rival", options.rival},
                   {"treasures",
                    options.treasures ? nlohmann::ordered_json(*options.treasures) : nullptr},
                   {"moves", options.moves ? nlohmann::ordered_json(*options.moves) : nullptr},
                   {"rules", rulesJson(options.rules)}}},
                 {"contentType", contentType.toStdString()},
                 {"result", line}});
        } catch (const Failure &failure) {
            // A good game whose manifest cannot be written counts as failed, which also reaches
            // the exit code. A game that had already failed keeps its first reason.
            if (endedWell(result)) {
                result.ending = GameEnding::failure;
                result.reason = failure.text();
            }
        }
    }
    return result;
}

// Why the run cannot start: a server that takes no connection, or a --save folder that cannot
// be made or written to; none when it can. The server comes first, so that a run stopped by it
// leaves no folder behind.
std::optional<QString> cannotStart(const MatchOptions &options, const CurlTransportSettings &net)
{
    // A local server is started later by the jobs, so there is nothing to connect to yet.
    if (!options.local) {
        try {
            CurlTransport(net).connect(startUrl(options.host, options.port));
        } catch (const Failure &failure) {
            return failure.text();
        }
    }
    if (!options.saveDir.isEmpty())
        for (std::size_t entrant = 0; entrant < options.entrants.size(); ++entrant) {
            const QString folderPath = entrantSaveDir(options, entrant);
            const QFileInfo folder(folderPath);
            // mkpath goes first, since the other two tests ask about the folder it may have just
            // made.
            if (!QDir().mkpath(folderPath) || !folder.isDir() || !folder.isWritable())
                return QStringLiteral("Do složky %1 pro --save nelze zapisovat.").arg(folderPath);
        }
    return std::nullopt;
}

// Needs no server and shows the replies whether or not --watch was given, since showing them is
// its purpose.
int replay(const MatchOptions &options)
{
    SavedGame game;
    try {
        game = readSavedGame(options.replayDir);
    } catch (const Failure &failure) {
        std::cerr << failure.text().toStdString() << "\n";
        return usageExitCode;
    }
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    const GameResult result = replayGame(
        game, [&](const ReplySeen &seen) { showReply(seen, options.delayMs, terminal); });
    std::cout << gameLines({result});
    return endedWell(result) ? 0 : failedGameExitCode;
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
    MatchOptions options = std::get<MatchOptions>(parsed);
    // A replay leaves here, before the save folders, signals and threads of a real run are
    // touched.
    if (!options.replayDir.isEmpty())
        return replay(options);
    // This comes before cannotStart, which creates the folders, so a run refused here changes
    // nothing on disk.
    if (!options.saveDir.isEmpty()) {
        for (std::size_t entrant = 0; entrant < options.entrants.size(); ++entrant) {
            if (const std::optional<QString> occupied =
                    occupiedGameFolder(entrantSaveDir(options, entrant), options.games)) {
                std::cerr << QStringLiteral("Složka %1 už obsahuje odpovědi jiné hry; zvolte jinou "
                                            "složku pro --save nebo ji vyprázdněte.")
                                 .arg(*occupied)
                                 .toStdString()
                          << "\n";
                return usageExitCode;
            }
        }
    }
    const CurlTransportSettings net{std::chrono::seconds(options.timeoutSeconds), true};
    if (const std::optional<QString> reason = cannotStart(options, net)) {
        std::cerr << reason->toStdString() << "\n";
        return failedGameExitCode;
    }
    const bool bots = std::any_of(options.entrants.begin(), options.entrants.end(),
                                  [](const Entrant &entrant) { return !entrant.strategy; });
    // A bot that stops reading must not end this program by a broken pipe.
    if (bots)
        signal(SIGPIPE, SIG_IGN);
    // Set up before the threads below start the first server or bot, so no child runs without it.
    if (options.local || bots)
        stopChildrenOnSignals();
    // Several entrants play the same boards, so the seeds are chosen once for all.
    std::optional<std::uint64_t> firstSeed = options.seed;
    // A lone entrant without a given seed gets none chosen here, and its manifest then says null.
    if (options.local && !firstSeed && options.entrants.size() > 1)
        firstSeed = std::random_device()();

    const std::size_t entrants = options.entrants.size();
    // Sized in advance so that each game has a slot of its own: the jobs write without a lock, and
    // the order of finishing does not change the report.
    std::vector<std::vector<GameResult>> results(
        entrants, std::vector<GameResult>(static_cast<std::size_t>(options.games)));
    const auto started = std::chrono::steady_clock::now();
    {
        // The block's end does real work: the threads, declared last, are joined first, while the
        // counter, the lambda and the bar they refer to still exist. Then the bar is wiped, before
        // the report is printed.
        std::optional<ProgressBar> progress;
        if (!options.watch)
            progress.emplace(entrants * results.front().size());
        // More jobs than games would have nothing to do: 10 games of 2 entrants need at most 20.
        const std::int32_t jobs =
            std::min(options.jobs, options.games * static_cast<std::int32_t>(entrants));
        // A local server serves a job's games in a row, so the jobs take them a few at a time;
        // each entrant takes its turn at every stretch, so that the entrants advance together.
        const std::int32_t stretch = options.local ? std::max(1, options.games / (jobs * 4)) : 1;
        // Rounded up so that a shorter last stretch counts: 100 local games on 4 jobs make
        // stretches of 100 / 16 = 6, so 17 for each entrant and 34 tasks for two.
        const std::size_t tasks =
            static_cast<std::size_t>((options.games + stretch - 1) / stretch) * entrants;
        std::atomic<std::size_t> nextTask = 0;
        const auto playGames = [&] {
            // Each job has its own transport and local server, so neither is shared between
            // threads.
            CurlTransport transport(net);
            std::optional<JobServer> localServer;
            if (options.local)
                localServer.emplace(
                    LocalServerSettings{firstSeed, options.rival, options.treasures, options.moves},
                    options.rules);
            // The atomic increment gives each task to one job. With two entrants and stretches of
            // 6, task 5 is entrant 1 with first = 12, so games 13 to 18; task 33 starts at 97 and
            // is cut at game 100.
            for (std::size_t task = nextTask++; task < tasks; task = nextTask++) {
                const std::int32_t first = static_cast<std::int32_t>(task / entrants) * stretch;
                for (std::int32_t number = first + 1;
                     number <= std::min(first + stretch, options.games); ++number) {
                    GamePlace place{task % entrants, number, std::nullopt};
                    // It depends on the game's number alone: from 1000, game 3 has 1002 for each
                    // entrant, whichever job plays it.
                    if (firstSeed)
                        place.seed = *firstSeed + static_cast<std::uint64_t>(number - 1);
                    results[place.entrant][static_cast<std::size_t>(number - 1)] =
                        playNumberedGame(options, place, transport, localServer);
                    if (progress)
                        progress->advance();
                }
            }
        };
        std::vector<std::jthread> threads;
        // Counted from 1 because the main thread is a job too: 4 jobs start three threads.
        for (std::size_t i = 1; i < std::min(static_cast<std::size_t>(jobs), tasks); ++i)
            threads.emplace_back(playGames);
        playGames();
    }
    // Measured after the join, so it covers the slowest job.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (reportsEntrants(options)) {
        EntrantsRun run;
        for (std::size_t i = 0; i < entrants; ++i)
            run.entrants.push_back({options.entrants[i], results[i]});
        run.seconds = seconds;
        run.firstSeed = firstSeed;
        // Bytes that are not valid UTF-8, say in a message, are replaced; by default dump would
        // throw and the report would be lost.
        if (options.json)
            std::cout << entrantsJson(run).dump(2, ' ', false,
                                                nlohmann::json::error_handler_t::replace)
                      << "\n";
        else
            std::cout << entrantsTable(run);
    } else {
        const MatchSummary summary = summarize(results.front(), seconds);
        if (options.json)
            std::cout << matchJson(results.front(), summary)
                             .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                      << "\n";
        else
            std::cout << matchTable(results.front(), summary);
    }
    // One badly ended game of any entrant is enough for the failing code, though the report has
    // been printed.
    for (const std::vector<GameResult> &entrant : results)
        for (const GameResult &game : entrant)
            if (!endedWell(game))
                return failedGameExitCode;
    return 0;
}
