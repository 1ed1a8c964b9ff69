// The exact optimum against the server's rival on poklady-server's boards: per rule and board
// class, seeds 1 to 100 as poklady-match --local --seed 1 deals them, the mean optimum, the
// games whose search finished within its work, and the positions and time one game takes.

#include "match/rivaloptimum.h"
#include "server/boardgenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Also the number of entries in work and ms, so it must stay above 0 for the medians and maxima to
// exist.
constexpr std::uint64_t Games = 100;

// One row of the table: the label to print, the rules given to the search, and the treasures and
// moves of its boards.
struct RuleClass
{
    const char *name;
    server::GameRules rules;
    int treasures;
    std::int32_t moves;
};

// Searches the boards one after another and prints a single row. The mean covers solved games
// only, while the work and time columns cover every game, including those that gave no optimum.
void measure(const RuleClass &rules)
{
    std::int64_t sum = 0;
    int solved = 0;
    std::vector<std::uint64_t> work;
    std::vector<double> ms;
    for (std::uint64_t seed = 1; seed <= Games; ++seed) {
        // The same seeds serve every class, so classes with equal treasure counts are measured on
        // the same boards. The start position below dereferences rivalHome, so the board must have
        // one.
        const server::Board board = server::generateBoard(seed, rules.treasures, true);
        const GamePosition start{
            board, {board.playerHome, 0, 0}, {*board.rivalHome, 0, 0}, rules.moves};
        // Started after the board is dealt, so only the search is timed.
        const auto began = Clock::now();
        const RivalOptimum optimum = searchRivalOptimum(start, rules.rules, RivalOptimumWork);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        work.push_back(optimum.work);
        // Without a value the search gave no optimum, and the game must stay out of both the sum
        // and its divisor.
        if (optimum.value) {
            sum += *optimum.value;
            ++solved;
        }
    }
    // Sorted so that index 50 of the 100 entries, the upper of the two middle ones, serves as the
    // median and the last entry as the maximum.
    std::sort(work.begin(), work.end());
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s %8.2f %6d %10llu %10llu %9.1f %9.1f\n", rules.name,
                solved > 0 ? static_cast<double>(sum) / solved : 0.0, solved,
                static_cast<unsigned long long>(work[work.size() / 2]),
                static_cast<unsigned long long>(work.back()), ms[ms.size() / 2], ms.back());
}

} // namespace

int main()
{
    using enum server::RivalTarget;
    // Rules left out of the braces keep their defaults, so the rows up to --rival-steps 2 each
    // change at most one rule on 10 treasures and 100 moves. The last row keeps the default rules
    // and changes the board and the moves instead.
    const RuleClass classes[] = {
        {"--rival", {}, 10, 100},
        {"--rival-rule value-per-step", {.rivalTarget = ValuePerStep}, 10, 100},
        {"--rival-rule most-valuable", {.rivalTarget = MostValuable}, 10, 100},
        {"--rival-rule collect-all", {.rivalTarget = CollectAll}, 10, 100},
        {"--rival-reversed-ties", {.reversedTies = true}, 10, 100},
        {"--rival-first", {.rivalFirst = true}, 10, 100},
        {"--rival-steps 2", {.rivalSteps = 2}, 10, 100},
        {"--rival --treasures 20 --moves 40", {}, 20, 40},
    };
    std::printf("%-36s %8s %6s %10s %10s %9s %9s\n", "rules (seeds 1-100)", "optimum", "solved",
                "work med", "work max", "ms med", "ms max");
    for (const RuleClass &rules : classes)
        measure(rules);
    return 0;
}
