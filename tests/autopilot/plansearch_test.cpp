/*
 * Checks SearchPlan against expected plans on small boards and against literalSearchPlan, a second
 * search used as the reference, on random ones. Results are compared whole, the targets in their
 * order as well as the total, so the choice between equal plans matters too. A plan lists the
 * target taken first at its end. A target costs its walk from home plus one, and it fits while the
 * moves used, with that cost added, do not exceed the moves left. The random tests are split into
 * shards that stride through the seeds.
 */
#include "autopilot/plansearch.h"
#include "support/boardtext.h"
#include "support/literalplansearch.h"
#include "support/printers.h"
#include "support/randomboards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

// With home (0, 0): a 9 at (0, 2), cost 3, and a 5 at (3, 0), cost 4.
const TBoard TwoTreasures = boardFromRows({". . . 5", ".", "9"});

struct PlanCaseRow
{
    std::string name;
    TBoard board;
    TPoint home;
    std::int32_t movesLeft;
    std::int32_t movesUsed;
    TPlanResult plan;
};

void expectBothSearchesGive(const PlanCaseRow &row)
{
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SearchPlan(row.board, row.home, row.movesLeft, row.movesUsed), row.plan);
    // literalSearchPlan gets a copy of its own to work on, while the row stays const.
    TBoard board = row.board;
    EXPECT_EQ(literalSearchPlan(board, row.home, row.movesLeft, row.movesUsed), row.plan);
}

TEST(SearchPlan, TakesTheLastFittingOfTwoTreasuresUntilBothFit)
{
    const TPlanResult none{{}, 0};
    const TPlanResult nine{{{0, 2}}, 9};
    const TPlanResult five{{{3, 0}}, 5};
    const TPlanResult both{{{0, 2}, {3, 0}}, 14};
    // Both treasures cost 3 + 4 = 7, so they fit together from 7 moves on. With 4 to 6 moves
    // either fits alone, and the 5, considered later, wins although the 9 is worth more. One move
    // already used out of 7 leaves 6, hence the 5 again.
    const std::vector<PlanCaseRow> rows{
        {"2 moves", TwoTreasures, {0, 0}, 2, 0, none},
        {"3 moves", TwoTreasures, {0, 0}, 3, 0, nine},
        {"4 moves", TwoTreasures, {0, 0}, 4, 0, five},
        {"5 moves", TwoTreasures, {0, 0}, 5, 0, five},
        {"6 moves", TwoTreasures, {0, 0}, 6, 0, five},
        {"7 moves", TwoTreasures, {0, 0}, 7, 0, both},
        {"8 moves", TwoTreasures, {0, 0}, 8, 0, both},
        {"the most moves", TwoTreasures, {0, 0}, Max - 100, 0, both},
        {"0 moves", TwoTreasures, {0, 0}, 0, 0, none},
        {"negative moves", TwoTreasures, {0, 0}, -5, 0, none},
        {"moves used count", TwoTreasures, {0, 0}, 7, 1, five},
    };
    for (const PlanCaseRow &row : rows) {
        expectBothSearchesGive(row);
    }
}

// Row 0 is a corridor: home, a 1, then a -4 that only the taken 1 opens; the 10 lies down
// column 0.
const TBoard Corridor = boardFromRows({". 1 -4", ". X X X X X X X X X", ".", "10"});

// The 10 costs 4 of the 5 moves, which leaves too few for the 1 at cost 2. The 1 and the -4 cost 2
// + 3 = 5 and are worth 1 - 4 = -3.
TEST(SearchPlan, ReplacesAKeptZeroSubTotalEvenByANegativeOne)
{
    // With 5 moves the 10 fits alone and is kept first, its sub-plan total 0; the 1 after it
    // replaces it, although its sub-plan, the -4 that the taken 1 opens, totals -4.
    expectBothSearchesGive({"5 moves", Corridor, {0, 0}, 5, 0, {{{2, 0}, {1, 0}}, -3}});
}

TEST(SearchPlan, CostsAreWalksFromHomeOverTheBoardOfTheNode)
{
    // The first row needs all its 9 moves: 2 for the 1, 3 for the -4 and 4 for the 10. A treasure
    // under home costs 1; with 4 moves, taking the 3 there leaves exactly the 3 moves that the 5
    // costs, while with 3 moves the 5 no longer fits.
    const std::vector<PlanCaseRow> rows{
        {"walks pass taken treasures", Corridor, {0, 0}, 9, 0, {{{0, 3}, {2, 0}, {1, 0}}, 7}},
        {"home on a treasure reaches only itself until taken",
         boardFromRows({"3 . 5"}),
         {0, 0},
         4,
         0,
         {{{2, 0}, {0, 0}}, 8}},
        {"home on a treasure with one move", boardFromRows({"3 . 5"}), {0, 0}, 3, 0, {{{0, 0}}, 3}},
        {"home on a wall", boardFromRows({"X 5", "7"}), {0, 0}, 50, 0, {{}, 0}},
        {"home walled in", boardFromRows({". X 5", "X", "7"}), {0, 0}, 50, 0, {{}, 0}},
        {"home off the board", TwoTreasures, NoPoint, 50, 0, {{}, 0}},
        {"home below the board", TwoTreasures, {0, 10}, 50, 0, {{}, 0}},
        {"unreachable treasures are left out",
         boardFromRows({". . . 5", "X X X X X X X X X X", "9"}),
         {0, 0},
         50,
         0,
         {{{3, 0}}, 5}},
    };
    for (const PlanCaseRow &row : rows) {
        expectBothSearchesGive(row);
    }
}

TEST(SearchPlan, SumsOfMovesAndValuesWrapAroundIn32Bits)
{
    // 2147483647 twice is 4294967294, which is -2 in 32 bits. With Max - 4 moves used, the 9
    // brings the count to Max - 1 and just fits; the 5 then wraps it to a negative number and fits
    // as well, while the 5 taken first would give Max, one too many. In the third row the 1 and
    // the 3 shut home in, so the 2 can be reached only after one of them is taken.
    const std::vector<PlanCaseRow> rows{
        {"values wrap around",
         boardFromRows({". 2147483647 2147483647"}),
         {0, 0},
         10,
         0,
         {{{2, 0}, {1, 0}}, -2}},
        {"moves used wrap around", TwoTreasures, {0, 0}, Max - 1, Max - 4, {{{3, 0}, {0, 2}}, 14}},
        {"everything fits with the most moves",
         boardFromRows({". 1 2", "3"}),
         {0, 0},
         Max,
         0,
         {{{0, 1}, {2, 0}, {1, 0}}, 6}},
        {"the least moves used", TwoTreasures, {0, 0}, 7, Min, {{{0, 2}, {3, 0}}, 14}},
    };
    for (const PlanCaseRow &row : rows) {
        expectBothSearchesGive(row);
    }
}

// On these boards the same treasures are taken along walks two moves apart, and the best plans
// use up every move: a remembered choice that claimed one move too many changes the plan.
TEST(SearchPlan, RememberedChoicesHoldForNoMoveBeyondTheirRange)
{
    const TBoard oneMoreFits = boardFromRows({
        ". . . . . . . 4 20 .",
        ". . . 19 . . . . X .",
        ". . . 30 . . X X . 1",
        ". . . . . . . . . .",
        ". X . . X . . . . .",
        ". 0 . . . . . X . .",
        "X . . . X . 27 . . X",
        ". . . . . . . . . .",
        ". . . . X . . . . .",
        ". . . . . . . X 28 .",
    });
    const TBoard skippedOneWins = boardFromRows({
        ". . . X . . . . . .",
        "X . . X . . . 0 X .",
        ". . . . . . . . . .",
        ". . . X . . X . . .",
        ". . . X . . . 13 . .",
        ". . -4 . X . . 0 . 12",
        ". 26 X . . X . . . .",
        ". . . . . . . . . X",
        ". 4 . . 23 X . . . .",
        "X . X . . . X . . .",
    });
    // The totals are 28 + 30 + 27 + 19 = 104 and 23 + 26 + 0 + 13 + 12 + 0 = 74. The second plan
    // keeps two targets worth 0, so a treasure that adds nothing is not left out for that reason.
    const std::vector<PlanCaseRow> rows{
        {"the shorter walk leaves room for one more treasure",
         oneMoreFits,
         {8, 6},
         29,
         0,
         {{{8, 9}, {3, 2}, {6, 6}, {3, 1}}, 104}},
        {"the shorter walk lets a treasure skipped by its bound win",
         skippedOneWins,
         {6, 1},
         44,
         0,
         {{{4, 8}, {1, 6}, {7, 5}, {7, 4}, {9, 5}, {7, 1}}, 74}},
    };
    for (const PlanCaseRow &row : rows) {
        expectBothSearchesGive(row);
    }
}

TEST(ComputeBestPlan, SearchesFromHomeWithTheMovesLeft)
{
    TGameState state;
    state.Board = TwoTreasures;
    state.HomePos = {0, 0};
    state.PlayerPos = {3, 0};
    state.MovesLeft = 7;
    // Compared after the search to show that it leaves the whole state as it was, the player's
    // position included.
    const TGameState before = state;
    EXPECT_EQ(ComputeBestPlan(state), (TPlanResult{{{0, 2}, {3, 0}}, 14}));
    EXPECT_EQ(state, before);
}

TEST(LiteralSearchPlan, LeavesTheBoardAsItWas)
{
    // Fixed seeds make a failure repeatable from the number in its message.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        PlanCase planCase = randomPlanCase(seed, {.minTreasures = 4, .maxTreasures = 6});
        const TBoard before = planCase.board;
        literalSearchPlan(planCase.board, planCase.homePos, planCase.movesLeft, planCase.movesUsed);
        EXPECT_EQ(planCase.board, before) << "seed " << seed;
    }
}

// SearchPlan equals the literal search on random boards. POKLADY_PLAN_BOARDS sets the number
// of boards (1000 by default), shared out over the shards so that ctest runs them side by side.
class SearchPlanEquality : public testing::TestWithParam<int>
{
public:
    // Also the stride of the loops below: with 1000 boards shard 3 takes the indexes 3, 13 and so
    // on up to 993, and the ten shards together take each index once.
    static constexpr int Shards = 10;
    // Keeps the literal search's time per board in bounds.
    static constexpr std::uint64_t MaxLiteralNodes = 20000;

    static int boardCount()
    {
        const char *text = std::getenv("POKLADY_PLAN_BOARDS");
        // atoi() gives 0 for text that does not start with a number, and the loops then run over
        // no boards.
        return text ? std::atoi(text) : 1000;
    }
};

// Reports a difference with the seed that makes the case again.
bool searchesAgree(std::uint64_t seed, const PlanCase &planCase)
{
    const TPlanResult fast =
        SearchPlan(planCase.board, planCase.homePos, planCase.movesLeft, planCase.movesUsed);
    TBoard board = planCase.board;
    const TPlanResult literal =
        literalSearchPlan(board, planCase.homePos, planCase.movesLeft, planCase.movesUsed);
    if (fast == literal) {
        return true;
    }
    // ADD_FAILURE() does not end the test, so the loop goes on and reports each differing case of
    // the shard.
    ADD_FAILURE() << "seed " << seed << '\n'
                  << describe(planCase) << "fast    " << testing::PrintToString(fast)
                  << "\nliteral " << testing::PrintToString(literal);
    return false;
}

TEST_P(SearchPlanEquality, EqualsTheLiteralSearchOnRandomBoards)
{
    int differences = 0;
    for (int index = GetParam(); index < boardCount(); index += Shards) {
        // Derived from the index alone, so a seed means the same board whichever shard runs it.
        const std::uint64_t seed = static_cast<std::uint64_t>(index) + 1;
        PlanCase planCase = randomPlanCase(seed, {});
        // Applied before either search runs, so both work on the same case.
        limitLiteralWork(planCase, MaxLiteralNodes);
        differences += searchesAgree(seed, planCase) ? 0 : 1;
    }
    EXPECT_EQ(differences, 0);
}

TEST_P(SearchPlanEquality, EqualsTheLiteralSearchWhereSumsWrapAround)
{
    int differences = 0;
    // A quarter of the boards, by default 250, or 25 for each shard.
    for (int index = GetParam(); index < boardCount() / 4; index += Shards) {
        const std::uint64_t seed = static_cast<std::uint64_t>(index) + 1;
        differences += searchesAgree(seed, randomPlanCaseNearLimits(seed)) ? 0 : 1;
    }
    EXPECT_EQ(differences, 0);
}

TEST_P(SearchPlanEquality, EqualsTheLiteralSearchWhereBudgetsEndOnWalkSums)
{
    int differences = 0;
    // By default 4000 seeds, or 400 for each shard, and one seed yields a series of cases that are
    // compared one by one.
    for (int index = GetParam(); index < 4 * boardCount(); index += Shards) {
        const std::uint64_t seed = static_cast<std::uint64_t>(index) + 1;
        for (const PlanCase &planCase : randomPlanCasesOnWalkSums(seed)) {
            differences += searchesAgree(seed, planCase) ? 0 : 1;
        }
    }
    EXPECT_EQ(differences, 0);
}

// Eight to ten treasures crowded around home, four values among them: many plans tie. A quarter
// as many boards: the literal search takes longest on these.
TEST_P(SearchPlanEquality, EqualsTheLiteralSearchOnCrowdedBoards)
{
    int differences = 0;
    for (int index = GetParam(); index < boardCount() / 4; index += Shards) {
        const std::uint64_t seed = static_cast<std::uint64_t>(index) + 1;
        // The stride of 10 leaves 1 when divided by 3, so each shard goes through all three sizes
        // in turn: in shard 0 the indexes 0, 10 and 20 give 8, 9 and 10 treasures.
        PlanCase planCase = crowdedPlanCase(seed, 8 + index % 3);
        limitLiteralWork(planCase, MaxLiteralNodes);
        differences += searchesAgree(seed, planCase) ? 0 : 1;
    }
    EXPECT_EQ(differences, 0);
}

// Range() leaves out its end, so the parameters are 0 to 9, one starting index for each shard.
INSTANTIATE_TEST_SUITE_P(Shards, SearchPlanEquality, testing::Range(0, SearchPlanEquality::Shards));

} // namespace
