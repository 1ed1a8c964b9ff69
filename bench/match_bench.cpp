// poklady-match on local servers. In this process: games per second of its game loop, with a
// server per game or per job and a new connection per request or one kept alive, and the share
// of the client's own work (reply reading, walks, plan search) in the time of the games.
// Given the path of another poklady-match (an older build), it then times the same --local run
// with both programs, rounds taken in turn, and checks that they played the same games.
//
//   match_bench [OTHER_POKLADY_MATCH]

#include "match/jobserver.h"
#include "match/matchgame.h"
#include "support/programrun.h"
#include "transport/curltransport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Also the dividend for the stretch size and the games/s figure in the table, so changing it
// changes how the work is split among the jobs.
constexpr int Games = 200;
constexpr std::uint64_t FirstSeed = 1000;
constexpr int Rounds = 3;

// Adds up the time spent inside the requests.
class TimedTransport : public HttpTransport
{
public:
    // The inner transport lives as long as this object, so a kept connection can serve one job's
    // whole run of games.
    explicit TimedTransport(bool keepAlive) : m_inner({std::nullopt, keepAlive}) {}

    // The clock is read again only once the reply is in hand. If the inner get() throws, that
    // request's time is not added.
    HttpBody get(const QString &url) override
    {
        const auto started = Clock::now();
        HttpBody reply = m_inner.get(url);
        waiting += Clock::now() - started;
        return reply;
    }

    // A plain sum without a lock: each job therefore owns its transport, and the total is copied
    // out by that same job after its last game.
    Clock::duration waiting{};

private:
    CurlTransport m_inner;
};

// One row of the table. The two switches are independent, which gives four combinations.
struct Way
{
    const char *name;
    // When true, measure() calls forget() before every game instead of letting the job's server
    // carry on.
    bool serverPerGame;
    bool keepAlive;
};

// seconds is wall time, while gameSeconds and waitingSeconds are sums over the jobs. With 8 busy
// jobs, gameSeconds can come close to 8 times seconds, so the two kinds must not be divided by
// each other as shares.
struct Figures
{
    double seconds = 0;
    double gameSeconds = 0;
    double waitingSeconds = 0;
    long moves = 0;
};

// Plays all Games once, split among the given number of threads, and adds up what the threads
// noted. jobs must be at least 1, since the stretch size is divided by it.
Figures measure(MatchStrategy strategy, int jobs, const Way &way)
{
    std::atomic<int> next = 0;
    std::atomic<long> moves = 0;
    // One zeroed slot per job here and in waiting: each thread writes only its own, so neither
    // vector needs a lock.
    std::vector<Clock::duration> games(static_cast<std::size_t>(jobs));
    std::vector<Clock::duration> waiting(static_cast<std::size_t>(jobs));
    const auto started = Clock::now();
    {
        // The jthreads join when this block closes. That must happen before the sums below are
        // read, and while the variables captured by reference still exist.
        std::vector<std::jthread> threads;
        for (int job = 0; job < jobs; ++job)
            threads.emplace_back([&, job] {
                TimedTransport transport(way.keepAlive);
                JobServer server({FirstSeed, false, std::nullopt, std::nullopt}, {});
                // A few games in a row at a time, as poklady-match --local takes them.
                const int stretch = std::max(1, Games / (jobs * 4));
                // fetch_add gives each job a stretch that no other job gets. With 8 jobs a stretch
                // is 200 / 32 = 6 games; the one that starts at 198 is cut by the inner bound to
                // games 198 and 199. A job stops when its stretch would start at 200 or later.
                for (int first = next.fetch_add(stretch); first < Games;
                     first = next.fetch_add(stretch))
                    for (int i = first; i < std::min(first + stretch, Games); ++i) {
                        // This and portFor() run before gameStarted is taken, so their cost lowers
                        // games/s but does not count as the client's own work.
                        if (way.serverPerGame)
                            server.forget();
                        const std::int32_t port = server.portFor(i + 1);
                        const auto gameStarted = Clock::now();
                        const GameResult result =
                            playGame(transport, {QStringLiteral("127.0.0.1"), port, strategy});
                        games[static_cast<std::size_t>(job)] += Clock::now() - gameStarted;
                        moves += result.moves;
                    }
                waiting[static_cast<std::size_t>(job)] = transport.waiting;
            });
    }
    Figures figures;
    // Taken after the join, so it covers the creation of threads, transports and servers as well
    // as the games.
    figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (int job = 0; job < jobs; ++job) {
        figures.gameSeconds += std::chrono::duration<double>(games[job]).count();
        figures.waitingSeconds += std::chrono::duration<double>(waiting[job]).count();
    }
    figures.moves = moves;
    return figures;
}

// Prints 2 strategies by 2 job counts by 4 ways, 16 rows. On a machine with one core both job
// counts are 1 and the rows repeat.
void printGameLoop(int cores)
{
    const Way ways[] = {
        {"server per game, new connections", true, false},
        {"server per game, kept connection", true, true},
        {"server per job, new connections", false, false},
        {"server per job, kept connection", false, true},
    };
    std::printf("%d games on local servers, seeds from %llu, taken a few in a row at a time as "
                "poklady-match --local's jobs take them\n",
                Games, static_cast<unsigned long long>(FirstSeed));
    std::printf("strategy  jobs  %-34s  games/s  moves/s  client work  waiting\n", "way");
    for (const MatchStrategy strategy : {MatchStrategy::greedy, MatchStrategy::plan})
        for (const int jobs : {1, cores})
            for (const Way &way : ways) {
                const Figures f = measure(strategy, jobs, way);
                // What is left of the game time outside the requests. With 4 s of games and 3 s of
                // waiting, the client's work is 1 s, printed as 25% beside 75% waiting.
                const double client = f.gameSeconds - f.waitingSeconds;
                std::printf("%-8s  %4d  %-34s  %7.1f  %7.0f  %10.1f%%  %6.1f%%\n",
                            strategy == MatchStrategy::greedy ? "greedy" : "plan", jobs, way.name,
                            Games / f.seconds, static_cast<double>(f.moves) / f.seconds,
                            100 * client / f.gameSeconds, 100 * f.waitingSeconds / f.gameSeconds);
            }
}

// seconds gains an entry per round; games holds the latest round only.
struct ProgramFigures
{
    std::vector<double> seconds;
    nlohmann::json games; // without the id column, which the older builds fill with 1
};

// One timed run; false when the program failed.
bool runOnce(const QString &program, const QStringList &arguments, ProgramFigures &figures)
{
    const auto started = Clock::now();
    const ProgramRun run = runProgram(program, arguments);
    // The clock stops before the output is parsed, so the JSON work below is not charged to the
    // program.
    figures.seconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    if (run.exitCode != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), run.err.constData());
        return false;
    }
    // parse() throws when the output is not valid JSON; only a nonzero exit code is reported as a
    // failed run.
    nlohmann::json games = nlohmann::json::parse(run.out.toStdString())["games"];
    for (nlohmann::json &game : games)
        game.erase("id");
    figures.games = std::move(games);
    return true;
}

// Works on its own copy, so the caller's order stays. With three rounds it returns the element at
// index 1; an empty vector is not allowed.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The result is the process's exit code: 0 when both programs played the same games, 1 when a run
// failed or the games differ.
int compareWith(const QString &other)
{
    const QStringList arguments{QStringLiteral("--local"), QStringLiteral("--seed"),
                                QStringLiteral("1"),       QStringLiteral("--games"),
                                QStringLiteral("1000"),    QStringLiteral("--jobs"),
                                QStringLiteral("8"),       QStringLiteral("--strategy"),
                                QStringLiteral("greedy"),  QStringLiteral("--json")};
    const QString self = QStringLiteral(POKLADY_MATCH);
    std::printf("\npoklady-match %s, %d rounds taken in turn\n", qPrintable(arguments.join(u' ')),
                Rounds);
    ProgramFigures mine;
    ProgramFigures theirs;
    for (int round = 0; round < Rounds; ++round)
        if (!runOnce(other, arguments, theirs) || !runOnce(self, arguments, mine))
            return 1;
    const double before = median(theirs.seconds);
    const double now = median(mine.seconds);
    std::printf("%-40s  median %6.3f s\n", qPrintable(other), before);
    std::printf("%-40s  median %6.3f s\n", qPrintable(self), now);
    // Above 1 means this build is faster: 3 s before and 2 s now print as 1.50x. The games
    // compared are those of the last round.
    std::printf("ratio %.2fx; the same games: %s\n", before / now,
                mine.games == theirs.games ? "yes" : "NO");
    return mine.games == theirs.games ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // hardware_concurrency() may return 0 when the count is unknown; without the floor of 1,
    // measure() would divide by zero.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    printGameLoop(cores);
    return argc > 1 ? compareWith(QString::fromLocal8Bit(argv[1])) : 0;
}
