#include "autopilot/plansearch.h"
#include "support/literalplansearch.h"
#include "support/randomboards.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

// Each family runs once over its boards. Time is the fast search's median per board; the
// counters give the fast search's 90th percentile, slowest board and peak heap, the literal
// search's median, the median and the smallest of the per-board ratios literal / fast, and how
// many boards the two searches disagree on (must be 0).

namespace {

std::size_t heapInUse = 0;
std::size_t heapPeak = 0;

void countAllocated(void *block)
{
    heapInUse += malloc_usable_size(block);
    heapPeak = std::max(heapPeak, heapInUse);
}

void countFreed(void *block)
{
    heapInUse -= malloc_usable_size(block);
}

} // namespace

void *operator new(std::size_t size)
{
    void *block = std::malloc(std::max<std::size_t>(size, 1));
    if (!block) {
        throw std::bad_alloc();
    }
    countAllocated(block);
    return block;
}

void operator delete(void *block) noexcept
{
    if (block) {
        countFreed(block);
        std::free(block);
    }
}

void operator delete(void *block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per call of the search, which also gives its result: the median of three rounds
// of calls, each round at least 5 ms long; a call of a second or more is timed once.
template <typename Search>
double secondsPerCall(Search search, TPlanResult &result)
{
    const auto secondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const Clock::time_point start = Clock::now();
    result = search();
    const double once = secondsSince(start);
    if (once >= 1.0) {
        return once;
    }
    const auto round = [&] {
        const Clock::time_point roundStart = Clock::now();
        long calls = 0;
        do {
            benchmark::DoNotOptimize(search());
            ++calls;
        } while (secondsSince(roundStart) < 0.005);
        return secondsSince(roundStart) / static_cast<double>(calls);
    };
    std::array<double, 3> rounds{round(), round(), round()};
    std::sort(rounds.begin(), rounds.end());
    return rounds[1];
}

// The value below which the given share of values lie.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

struct Family
{
    BoardRecipe recipe;
    int boards = 0;
    // Only boards on which the literal search visits this many nodes; 0 for no limit.
    std::uint64_t minLiteralNodes = 0;
    std::uint64_t maxLiteralNodes = 0;
    bool withLiteral = true;
    // Twenty treasures close around the home in place of the recipe's boards.
    bool crowded = false;
};

std::vector<PlanCase> boardsOf(const Family &family)
{
    std::vector<PlanCase> cases;
    for (std::uint64_t seed = 1; static_cast<int>(cases.size()) < family.boards; ++seed) {
        PlanCase planCase =
            family.crowded ? crowdedPlanCase(seed, 20) : randomPlanCase(seed, family.recipe);
        if (family.maxLiteralNodes > 0) {
            const std::uint64_t nodes =
                literalNodeCount(planCase.board, planCase.homePos, planCase.movesLeft,
                                 planCase.movesUsed, family.maxLiteralNodes + 1);
            if (nodes < family.minLiteralNodes || nodes > family.maxLiteralNodes) {
                continue;
            }
        }
        cases.push_back(planCase);
    }
    return cases;
}

void planSearch(benchmark::State &state, const Family &family)
{
    const std::vector<PlanCase> cases = boardsOf(family);
    for (auto _ : state) {
        std::vector<double> fastTimes;
        std::vector<double> literalTimes;
        std::vector<double> ratios;
        std::size_t peak = 0;
        int differences = 0;
        for (const PlanCase &c : cases) {
            const std::size_t before = heapInUse;
            heapPeak = heapInUse;
            TPlanResult fast;
            fastTimes.push_back(secondsPerCall(
                [&] { return SearchPlan(c.board, c.homePos, c.movesLeft, c.movesUsed); }, fast));
            peak = std::max(peak, heapPeak - before);
            if (!family.withLiteral) {
                continue;
            }
            TBoard board = c.board;
            TPlanResult literal;
            literalTimes.push_back(secondsPerCall(
                [&] { return literalSearchPlan(board, c.homePos, c.movesLeft, c.movesUsed); },
                literal));
            differences += literal == fast ? 0 : 1;
            ratios.push_back(literalTimes.back() / fastTimes.back());
        }
        state.SetIterationTime(median(fastTimes));
        state.counters["boards"] = static_cast<double>(cases.size());
        state.counters["fast_p90_us"] = percentile(fastTimes, 0.9) * 1e6;
        state.counters["fast_max_us"] = *std::max_element(fastTimes.begin(), fastTimes.end()) * 1e6;
        state.counters["peak_KiB"] = static_cast<double>(peak) / 1024.0;
        if (family.withLiteral) {
            state.counters["literal_us"] = median(literalTimes) * 1e6;
            state.counters["literal_min_us"] =
                *std::min_element(literalTimes.begin(), literalTimes.end()) * 1e6;
            state.counters["ratio"] = median(ratios);
            state.counters["worst_ratio"] = *std::min_element(ratios.begin(), ratios.end());
            state.counters["differences"] = differences;
        } else {
            state.SetLabel("literal search not run: out of its reach");
        }
    }
}

const Family SmallBoards{{.maxTreasures = 3}, 300};
const Family MediumBoards{
    {.minTreasures = 5, .maxTreasures = 8, .minMovesLeft = 20, .maxMovesLeft = 50}, 60, 0, 200000};
// Boards on which the literal search visits a million nodes or more, and so needs a second or
// more.
const Family SlowPositive{{.minTreasures = 10,
                           .maxTreasures = 11,
                           .minValue = 1,
                           .maxWallPercent = 25,
                           .minMovesLeft = 55,
                           .maxMovesLeft = 55,
                           .oddHomes = false},
                          6,
                          1000000,
                          2000000};
const Family SlowMixed{{.minTreasures = 10,
                        .maxTreasures = 11,
                        .maxWallPercent = 25,
                        .minMovesLeft = 55,
                        .maxMovesLeft = 55,
                        .oddHomes = false},
                       6,
                       1000000,
                       2000000};
const Family TwentyTreasures{{.minTreasures = 20,
                              .maxTreasures = 20,
                              .minValue = 1,
                              .maxWallPercent = 25,
                              .minMovesLeft = 100,
                              .maxMovesLeft = 100,
                              .oddHomes = false},
                             20,
                             0,
                             0,
                             false};
// The worst cases: twenty treasures with values of 1 to 30 and walls on about 12% of the cells,
// the home anywhere and 40 to 100 moves; random boards, and boards crowded with cheap treasures
// of equal values around the home.
const Family RandomTwenty{{.minTreasures = 20,
                           .maxTreasures = 20,
                           .minValue = 1,
                           .maxWallPercent = 24,
                           .minMovesLeft = 40,
                           .maxMovesLeft = 100,
                           .oddHomes = false},
                          100,
                          0,
                          0,
                          false};
const Family CrowdedTwenty{.recipe = {}, .boards = 100, .withLiteral = false, .crowded = true};

BENCHMARK_CAPTURE(planSearch, small, SmallBoards)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(planSearch, medium, MediumBoards)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(planSearch, literal_over_1s_positive, SlowPositive)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(planSearch, literal_over_1s_mixed, SlowMixed)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(planSearch, twenty_treasures_100_moves, TwentyTreasures)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planSearch, random_20_treasures, RandomTwenty)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planSearch, crowded_20_treasures, CrowdedTwenty)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
