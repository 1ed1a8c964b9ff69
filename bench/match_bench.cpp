// Games per second of poklady-match's loop on local servers, per strategy and number of jobs,
// and the share of the client's own work (reply reading, walks, plan search) in the time of
// the games, against the time spent waiting for replies. A load generator of its own: each
// game starts its own server, as poklady-match --local does.

#include "match/localserver.h"
#include "match/matchgame.h"
#include "transport/curltransport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Games = 100;
constexpr std::uint64_t FirstSeed = 1000;

// Adds up the time spent inside the requests.
class TimedTransport : public HttpTransport
{
public:
    HttpBody get(const QString &url) override
    {
        const auto started = Clock::now();
        HttpBody reply = m_inner.get(url);
        waiting += Clock::now() - started;
        return reply;
    }

    Clock::duration waiting{};

private:
    CurlTransport m_inner;
};

struct Figures
{
    double seconds = 0;
    double gameSeconds = 0;
    double waitingSeconds = 0;
    long moves = 0;
};

Figures measure(MatchStrategy strategy, int jobs)
{
    std::atomic<int> next = 0;
    std::atomic<long> moves = 0;
    std::vector<Clock::duration> games(static_cast<std::size_t>(jobs));
    std::vector<Clock::duration> waiting(static_cast<std::size_t>(jobs));
    const auto started = Clock::now();
    {
        std::vector<std::jthread> threads;
        for (int job = 0; job < jobs; ++job)
            threads.emplace_back([&, job] {
                TimedTransport transport;
                for (int i = next++; i < Games; i = next++) {
                    const LocalServer server({FirstSeed + static_cast<std::uint64_t>(i), false,
                                              std::nullopt, std::nullopt});
                    const auto gameStarted = Clock::now();
                    const GameResult result =
                        playGame(transport, {QStringLiteral("127.0.0.1"), server.port(), strategy});
                    games[static_cast<std::size_t>(job)] += Clock::now() - gameStarted;
                    moves += result.moves;
                }
                waiting[static_cast<std::size_t>(job)] = transport.waiting;
            });
    }
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (int job = 0; job < jobs; ++job) {
        figures.gameSeconds += std::chrono::duration<double>(games[job]).count();
        figures.waitingSeconds += std::chrono::duration<double>(waiting[job]).count();
    }
    figures.moves = moves;
    return figures;
}

} // namespace

int main()
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%d games on local servers, seeds from %llu\n", Games,
                static_cast<unsigned long long>(FirstSeed));
    std::printf("strategy  jobs  games/s  moves/s  client work  waiting\n");
    for (const MatchStrategy strategy : {MatchStrategy::greedy, MatchStrategy::plan})
        for (const int jobs : {1, cores}) {
            const Figures f = measure(strategy, jobs);
            const double client = f.gameSeconds - f.waitingSeconds;
            std::printf("%-8s  %4d  %7.1f  %7.0f  %10.1f%%  %6.1f%%\n",
                        strategy == MatchStrategy::greedy ? "greedy" : "plan", jobs,
                        Games / f.seconds, static_cast<double>(f.moves) / f.seconds,
                        100 * client / f.gameSeconds, 100 * f.waitingSeconds / f.gameSeconds);
        }
    return 0;
}
