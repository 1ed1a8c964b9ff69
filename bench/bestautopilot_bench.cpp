// The best strategy on poklady-server's boards, played through the server's own rules in this
// process: per board class, the mean delivered beside the board's optimum (without a rival)
// and beside the greedy autopilot's mean on the same boards, and the time of one decision,
// median and worst, the replies' own time left out.

#include "best/bestautopilot.h"
#include "best/routesearch.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "game/replyreader.h"
#include "match/matchgame.h"
#include "support/storetransport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Games = 100;
const QString Host = QStringLiteral("127.0.0.1");

struct BoardClass
{
    const char *name;
    int treasures;
    std::int32_t moves;
    bool withRival;
};

struct BestGame
{
    std::int32_t delivered = 0;
    std::optional<std::int32_t> optimum;
    bool followedModel = true;
};

BestGame playBest(const server::GameSettings &settings, std::vector<double> &decisionsMs)
{
    StoreTransport transport(settings);
    TGameState state;
    std::optional<QString> gameOver;
    bool sent = false;
    Clock::duration waiting{};
    const auto fetch = [&](const QString &url) {
        const auto started = Clock::now();
        const HttpBody body = transport.get(url);
        const ReplyResult result = applyReply(state, decodeBody(body.bytes, body.contentType));
        if (result.outcome == ReplyOutcome::GameOver)
            gameOver = result.message;
        waiting += Clock::now() - started;
    };
    fetch(startUrl(Host, 1));
    BestGame game;
    game.optimum = optimumWithoutRival(state);
    BestAutopilot best(state, [&](TMove move) {
        sent = true;
        fetch(moveUrl(Host, 1, state.GameId, move));
    });
    while (!gameOver) {
        sent = false;
        waiting = {};
        const auto started = Clock::now();
        best.step();
        decisionsMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started - waiting).count());
        if (!sent)
            break;
    }
    game.followedModel = best.followsModel();
    game.delivered = gameOver ? deliveredAtEnd(*gameOver, state.Delivered) : state.Delivered;
    return game;
}

void measure(const BoardClass &boardClass)
{
    std::vector<double> decisionsMs;
    double best = 0;
    double optimum = 0;
    double greedy = 0;
    int atOptimum = 0;
    int fellBack = 0;
    for (int seed = 1; seed <= Games; ++seed) {
        const server::GameSettings settings{static_cast<std::uint64_t>(seed), boardClass.moves,
                                            boardClass.treasures, boardClass.withRival};
        const BestGame game = playBest(settings, decisionsMs);
        best += game.delivered;
        if (game.optimum) {
            optimum += *game.optimum;
            atOptimum += game.delivered == *game.optimum;
        }
        fellBack += !game.followedModel;
        StoreTransport transport(settings);
        greedy += playGame(transport, {Host, 1, MatchStrategy::greedy}).delivered;
    }
    std::sort(decisionsMs.begin(), decisionsMs.end());
    std::printf("%s, seeds 1 to %d\n", boardClass.name, Games);
    if (boardClass.withRival)
        std::printf("  best %.2f, greedy %.2f\n", best / Games, greedy / Games);
    else
        std::printf("  optimum %.2f, best %.2f (%.2f %%, %d games at the optimum), greedy %.2f "
                    "(%.2f %%)\n",
                    optimum / Games, best / Games, 100 * best / optimum, atOptimum, greedy / Games,
                    100 * greedy / optimum);
    std::printf("  decisions %zu: median %.4f ms, worst %.4f ms; games off the model %d\n",
                decisionsMs.size(), decisionsMs[decisionsMs.size() / 2], decisionsMs.back(),
                fellBack);
}

} // namespace

int main()
{
    for (const BoardClass &boardClass :
         {BoardClass{"10 treasures, 100 moves", 10, 100, false},
          BoardClass{"20 treasures, 40 moves", 20, 40, false},
          BoardClass{"10 treasures, 100 moves, rival", 10, 100, true},
          BoardClass{"20 treasures, 40 moves, rival", 20, 40, true}})
        measure(boardClass);
    return 0;
}
