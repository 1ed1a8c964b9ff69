// The best strategy on poklady-server's boards, beside the greedy autopilot and a strategy that
// needs no model, under our server's rules and under other rules of the rival and the board:
// per rule the means delivered, the share of the optimum (exact without a rival and against the
// server's rival on the small boards, by poklady-match's search; elsewhere the optimum without
// the rival bounds it from above), the games below greedy, and the time of one decision, median
// and worst. With a rival, the same again for one strategy that plays the games in turn, as the
// window's does. The last line is a signature of the decisions, the work of
// every search and a hash of every move, that changes whenever the strategy's behaviour does.

#include "autopilot/autopilotstepper.h"
#include "base/failure.h"
#include "best/bestautopilot.h"
#include "best/routesearch.h"
#include "game/replyreader.h"
#include "match/matchgame.h"
#include "match/rivaloptimum.h"
#include "server/gamestore.h"
#include "support/modelfreerule.h"
#include "support/variantreferee.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t FirstSeed = 101;
constexpr std::uint64_t LastSeed = 500;
// Both ends count, which makes 400 games. A double, so that the means and percentages below are
// not cut to whole numbers.
constexpr double Games = LastSeed - FirstSeed + 1;

struct BoardClass
{
    const char *name;
    int treasures;
    std::int32_t moves;
    bool withRival;
};

// poklady-server's own rules in this process, its replies read as the window reads them.
class ServerReferee : public Referee
{
public:
    // The game starts in the constructor, and the state after the first reply is copied, because
    // m_state changes with every move while the optimum searches need the starting position.
    ServerReferee(const server::GameSettings &settings, const server::GameRules &rules)
        : m_store(settings, rules)
    {
        reply(m_store.start());
        m_start = m_state;
    }

    void move(TMove move) override
    {
        // The cast relies on TMove and server::Direction giving the same number to the same
        // direction. When the store returns no text, the state and the delivered value stay as
        // they were.
        if (const std::optional<std::string> text =
                m_store.move(m_state.GameId, static_cast<server::Direction>(move)))
            reply(*text);
    }
    // Gives out the member itself, not a copy, so a strategy built on this reference sees each
    // reply as soon as move() returns.
    TGameState &state() override { return m_state; }
    const TGameState &start() const override { return m_start; }
    std::int64_t delivered() const override { return m_delivered; }

private:
    void reply(const std::string &text)
    {
        const ReplyResult result = applyReply(m_state, QString::fromStdString(text));
        // The final value is worked out from the message of the closing reply together with the
        // state's Delivered; until then the state's value is the running one.
        m_delivered = result.outcome == ReplyOutcome::GameOver
                          ? deliveredAtEnd(result.message, m_state.Delivered)
                          : m_state.Delivered;
    }

    server::GameStore m_store;
    TGameState m_state;
    TGameState m_start;
    std::int64_t m_delivered = 0;
};

// A rule to measure against: the server's, or the referee's where the server has none.
struct RuleVariant
{
    std::string name;
    // When empty, refereeFor builds a VariantReferee from refereeRules instead; when set,
    // refereeRules is not read.
    std::optional<server::GameRules> serverRules;
    VariantRules refereeRules;
    bool bounded = true; // the optimum without a rival bounds the game's from above
};

std::unique_ptr<Referee> refereeFor(const RuleVariant &variant, std::uint64_t seed, int treasures,
                                    std::int32_t moves, bool withRival)
{
    if (variant.serverRules)
        return std::make_unique<ServerReferee>(
            server::GameSettings{seed, moves, treasures, withRival}, *variant.serverRules);
    return std::make_unique<VariantReferee>(seed, treasures, moves, withRival,
                                            variant.refereeRules);
}

const std::vector<RuleVariant> &variants()
{
    using server::RivalTarget;
    using Target = VariantRules::Target;
    // The first entry has to stay the server's default rules, since main takes front() for the
    // boards measured under one rule only. A trailing false clears bounded, which leaves the
    // percentages of the rival-free optimum out of the printed line.
    static const std::vector<RuleVariant> all{
        {"our server's rules", server::GameRules{}, {}},
        {"--rival-rule value-per-step",
         server::GameRules{.rivalTarget = RivalTarget::ValuePerStep},
         {}},
        {"--rival-rule most-valuable",
         server::GameRules{.rivalTarget = RivalTarget::MostValuable},
         {}},
        {"--rival-rule collect-all", server::GameRules{.rivalTarget = RivalTarget::CollectAll}, {}},
        {"--rival-reversed-ties", server::GameRules{.reversedTies = true}, {}},
        {"--rival-first", server::GameRules{.rivalFirst = true}, {}},
        {"--rival-steps 2", server::GameRules{.rivalSteps = 2}, {}},
        {"--rival-steps 3", server::GameRules{.rivalSteps = 3}, {}},
        {"--new-treasures", server::GameRules{.newTreasures = true}, {}, false},
        {"rival aims near the player (no server option)",
         std::nullopt,
         {.target = Target::nearestToPlayer}},
        {"rival aims at a treasure drawn at random (no server option)",
         std::nullopt,
         {.target = Target::drawn}},
        {"moves cost two (no server option)", std::nullopt, {.moveCost = 2}, false},
    };
    return all;
}

// One object gathers the figures of all the measurements, so its result depends on the order in
// which they run.
struct Signature
{
    std::uint64_t work = 0;
    std::uint64_t moves = 0;
    std::uint64_t hash = 14695981039346656037ULL;

    void add(TMove move)
    {
        ++moves;
        // Each step mixes the move into the hash so far, so the order of the moves matters and not
        // just their number. The multiplication wraps, which is well defined for unsigned
        // integers.
        hash = (hash ^ static_cast<std::uint64_t>(move)) * 1099511628211ULL;
    }
};

// Plays one game with a fresh strategy, which knows nothing of earlier games, and adds the time of
// each step to decisionsMs.
std::int64_t playBest(Referee &referee, std::vector<double> &decisionsMs, Signature &signature)
{
    bool sent = false;
    BestAutopilot best(referee.state(), [&](TMove move) {
        sent = true;
        signature.add(move);
        referee.move(move);
    });
    while (!referee.over()) {
        // Cleared before each step and set by the callback. A step that sends nothing leaves the
        // game unchanged, so going on could loop forever.
        sent = false;
        const auto started = Clock::now();
        best.step();
        // The referee's part of the step is a few microseconds.
        decisionsMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        signature.work += best.lastStepWork();
        if (!sent)
            break;
    }
    // delivered() is asked only for a finished game; one that the strategy gave up counts with
    // what its state shows.
    return referee.over() ? referee.delivered() : referee.state().Delivered;
}

// One strategy through all the games, started over for each as the window's new game does, so
// that what it saw of the server in one game leads in the next.
class SessionPlayer
{
public:
    std::int64_t play(Referee &referee, Signature &signature)
    {
        // Set before the first step, because the callback goes through this pointer. The referee
        // belongs to the caller and is used only during play().
        m_referee = &referee;
        m_best.startOver();
        // The strategy is bound to m_state for its whole life, whereas each game has its own
        // referee. So the state is copied in here and again after every move in the callback.
        m_state = referee.state();
        while (!referee.over()) {
            m_sent = false;
            m_best.step();
            signature.work += m_best.lastStepWork();
            if (!m_sent)
                break;
            // Added here and not in the callback, which has no access to the signature passed to
            // play().
            signature.add(m_move);
        }
        return referee.over() ? referee.delivered() : referee.state().Delivered;
    }

private:
    TGameState m_state;
    Referee *m_referee = nullptr;
    bool m_sent = false;
    TMove m_move = TMove::doleva;
    // Declared last, so that the members its callback uses and the state it is bound to are
    // initialised before it.
    BestAutopilot m_best{m_state, [this](TMove move) {
                             m_sent = true;
                             m_move = move;
                             m_referee->move(move);
                             m_state = m_referee->state();
                         }};
};

std::int64_t playGreedy(Referee &referee)
{
    // The phase, path and plan live outside the stepper and last for the whole game, starting with
    // the choice of a target.
    TAutopilotPhase phase = TAutopilotPhase::apChooseTarget;
    std::optional<std::vector<TMove>> path;
    std::optional<std::vector<TPoint>> plan;
    bool sent = false;
    AutopilotStepper stepper(referee.state(), phase, path, plan, [&](TMove move) {
        sent = true;
        referee.move(move);
    });
    // A Failure ends the game early but does not void it: what was delivered up to then still
    // counts.
    try {
        do {
            sent = false;
            stepper.step(false);
        } while (sent && !referee.over());
    } catch (const Failure &) {
    }
    return referee.over() ? referee.delivered() : referee.state().Delivered;
}

// Decides each move from the current state alone and stops at the first state for which there is
// no move.
std::int64_t playModelFree(Referee &referee)
{
    while (!referee.over())
        if (const std::optional<TMove> move = modelFreeMove(referee.state()))
            referee.move(*move);
        else
            break;
    return referee.over() ? referee.delivered() : referee.state().Delivered;
}

double median(std::vector<double> &values)
{
    // Sorts the caller's vector in place, and main relies on that to find the slowest decision.
    // With an even count the upper middle is taken: 1, 2, 3, 4 gives 3.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Plays all the seeds under one rule on one kind of board and prints the block of results. It also
// adds to the signature and to allDecisions, from which main prints the totals.
void measure(const BoardClass &boardClass, const RuleVariant &variant, Signature &signature,
             std::vector<double> &allDecisions)
{
    // Filled by playBest only; the decisions of the session player are not timed, though they do
    // enter the signature.
    std::vector<double> decisionsMs;
    double best = 0;
    double greedy = 0;
    double modelFree = 0;
    double optimum = 0;
    int atOptimum = 0;
    int belowGreedy = 0;
    int belowModelFree = 0;
    double worstShare = 1;
    // Against the server's rival on the small boards, the exact optimum of poklady-match.
    const bool exact = boardClass.withRival && boardClass.treasures <= 10 && variant.serverRules &&
                       !variant.serverRules->newTreasures;
    // The sums named BesideExact take in only the games with an exact value, so that each
    // percentage compares the same set of games.
    double exactOptimum = 0;
    double bestBesideExact = 0;
    double modelFreeBesideExact = 0;
    double greedyBesideExact = 0;
    int exactGames = 0;
    // Lives outside the loop, so that it carries over from seed to seed, unlike the strategy in
    // playBest.
    SessionPlayer session;
    double inSession = 0;
    double inSessionBesideExact = 0;
    int inSessionBelowGreedy = 0;
    for (std::uint64_t seed = FirstSeed; seed <= LastSeed; ++seed) {
        // Builds a new game at each call from the same seed and settings, so the strategies never
        // share a state and one's moves cannot disturb another's.
        const auto referee = [&] {
            return refereeFor(variant, seed, boardClass.treasures, boardClass.moves,
                              boardClass.withRival);
        };
        const std::unique_ptr<Referee> bestGame = referee();
        const std::unique_ptr<Referee> greedyGame = referee();
        const std::unique_ptr<Referee> modelFreeGame = referee();
        TGameState start = bestGame->start();
        // Changes a copy only; the game about to be played keeps its rival.
        start.HasRival = false;
        // A game for which no optimum is returned adds 0 to the sum, and the test of shareOf below
        // keeps it from being a divisor.
        const std::int64_t gameOptimum = optimumWithoutRival(start).value_or(0);
        const std::int64_t bestDelivered = playBest(*bestGame, decisionsMs, signature);
        const std::int64_t greedyDelivered = playGreedy(*greedyGame);
        const std::int64_t modelFreeDelivered = playModelFree(*modelFreeGame);
        std::int64_t inSessionDelivered = 0;
        if (boardClass.withRival) {
            const std::unique_ptr<Referee> sessionGame = referee();
            inSessionDelivered = session.play(*sessionGame, signature);
            inSession += static_cast<double>(inSessionDelivered);
            // The comparison adds 1 or 0, as in the counters below.
            inSessionBelowGreedy += inSessionDelivered < greedyDelivered;
        }
        best += static_cast<double>(bestDelivered);
        greedy += static_cast<double>(greedyDelivered);
        modelFree += static_cast<double>(modelFreeDelivered);
        optimum += static_cast<double>(gameOptimum);
        atOptimum += bestDelivered == gameOptimum;
        belowGreedy += bestDelivered < greedyDelivered;
        belowModelFree += bestDelivered < modelFreeDelivered;
        std::optional<std::int32_t> exactValue;
        // The game has been played by now, so the position comes from start() and not from
        // state(). If there is no position or the search yields no value, exactValue stays empty
        // and the game is left out of the exact sums.
        if (exact)
            if (const std::optional<GamePosition> position = gamePosition(bestGame->start()))
                exactValue =
                    searchRivalOptimum(*position, *variant.serverRules, RivalOptimumWork).value;
        if (exactValue) {
            ++exactGames;
            exactOptimum += *exactValue;
            bestBesideExact += static_cast<double>(bestDelivered);
            inSessionBesideExact += static_cast<double>(inSessionDelivered);
            modelFreeBesideExact += static_cast<double>(modelFreeDelivered);
            greedyBesideExact += static_cast<double>(greedyDelivered);
        }
        // The exact value is preferred. Without one, a game with a rival is skipped, because the
        // rival-free optimum may be out of reach there. For example, 45 delivered of 50 gives a
        // share of 0.9.
        const std::int64_t shareOf = exactValue ? *exactValue : gameOptimum;
        if (shareOf > 0 && (exactValue || !boardClass.withRival))
            worstShare = std::min(worstShare, static_cast<double>(bestDelivered) /
                                                  static_cast<double>(shareOf));
    }
    allDecisions.insert(allDecisions.end(), decisionsMs.begin(), decisionsMs.end());
    // Searched for rather than read from the end, since decisionsMs is not sorted before the last
    // printf.
    const double worstMs =
        decisionsMs.empty() ? 0 : *std::max_element(decisionsMs.begin(), decisionsMs.end());
    std::printf("%s, %s\n", boardClass.name, variant.name.c_str());
    // Also keeps the means below from being divided by zero games.
    if (exactGames > 0)
        std::printf("  exact optimum %.2f over %d games: best %.2f (%.2f %%, worst game %.2f), "
                    "model-free %.2f (%.2f %%), greedy %.2f (%.2f %%)\n",
                    exactOptimum / exactGames, exactGames, bestBesideExact / exactGames,
                    100 * bestBesideExact / exactOptimum, worstShare,
                    modelFreeBesideExact / exactGames, 100 * modelFreeBesideExact / exactOptimum,
                    greedyBesideExact / exactGames, 100 * greedyBesideExact / exactOptimum);
    // Three forms of the line: plain means where the optimum is no bound, a lower limit on the
    // share reached where a rival plays, and true shares where none does.
    if (!variant.bounded)
        std::printf("  best %.2f, model-free %.2f, greedy %.2f\n", best / Games, modelFree / Games,
                    greedy / Games);
    else if (boardClass.withRival)
        std::printf("  best %.2f (>= %.2f %% of the optimum), model-free %.2f (%.2f %%), greedy "
                    "%.2f (%.2f %%); optimum without the rival %.2f\n",
                    best / Games, 100 * best / optimum, modelFree / Games,
                    100 * modelFree / optimum, greedy / Games, 100 * greedy / optimum,
                    optimum / Games);
    else
        std::printf("  optimum %.2f, best %.2f (%.2f %%, %d games at the optimum, worst %.2f), "
                    "model-free %.2f (%.2f %%), greedy %.2f (%.2f %%)\n",
                    optimum / Games, best / Games, 100 * best / optimum, atOptimum, worstShare,
                    modelFree / Games, 100 * modelFree / optimum, greedy / Games,
                    100 * greedy / optimum);
    // The session player is run only for boards with a rival, so its sums would be zero elsewhere.
    if (boardClass.withRival) {
        std::printf("  one strategy through the games in turn: best %.2f", inSession / Games);
        if (exactGames > 0)
            std::printf(" (%.2f %% of the exact optimum)",
                        100 * inSessionBesideExact / exactOptimum);
        std::printf(", games below greedy %d (%.2f %%)\n", inSessionBelowGreedy,
                    100 * inSessionBelowGreedy / Games);
    }
    // median() sorts decisionsMs while the arguments are evaluated, in no fixed order. That does
    // no harm, as sorting leaves the size alone and worstMs was taken before.
    std::printf("  games below greedy %d (%.2f %%), below model-free %d; decisions %zu: median "
                "%.4f ms, worst %.4f ms\n",
                belowGreedy, 100 * belowGreedy / Games, belowModelFree, decisionsMs.size(),
                median(decisionsMs), worstMs);
}

} // namespace

int main()
{
    std::printf("Seeds %llu to %llu, game id 1, one game each\n",
                static_cast<unsigned long long>(FirstSeed),
                static_cast<unsigned long long>(LastSeed));
    Signature signature;
    std::vector<double> allDecisions;
    const RuleVariant &ours = variants().front();
    // These three kinds of board are measured under the default rules only; the loop after them
    // runs every rule on a fourth kind, the default included.
    for (const BoardClass &boardClass : {BoardClass{"10 treasures, 100 moves", 10, 100, false},
                                         BoardClass{"20 treasures, 40 moves", 20, 40, false},
                                         BoardClass{"20 treasures, 40 moves, rival", 20, 40, true}})
        measure(boardClass, ours, signature, allDecisions);
    for (const RuleVariant &variant : variants())
        measure({"10 treasures, 100 moves, rival", 10, 100, true}, variant, signature,
                allDecisions);
    // A statement of its own, so that the sorting is done before back() is read as the slowest
    // decision; inside one printf the order would not be fixed.
    const double allMedian = median(allDecisions);
    std::printf("All decisions %zu: median %.4f ms, worst %.4f ms\n", allDecisions.size(),
                allMedian, allDecisions.empty() ? 0 : allDecisions.back());
    // Holds no times, so runs that make the same decisions with the same search work print the
    // same line.
    std::printf("Signature: %llu moves, work %llu, moves hash %016llx\n",
                static_cast<unsigned long long>(signature.moves),
                static_cast<unsigned long long>(signature.work),
                static_cast<unsigned long long>(signature.hash));
    return 0;
}
