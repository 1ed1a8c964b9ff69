/*
 * Runs ChooseTarget on small boards written as text, one string per row, and compares the cell it
 * returns with the expected one. One table holds boards with a treasure worth choosing, the other
 * boards where the answer is NoPoint. Both use the same row type and loop.
 */
#include "autopilot/targetchoice.h"
#include "support/boardtext.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ChoiceCase
{
    std::string name;
    TBoard board;
    TPoint player;
    TPoint chosen;
};

TEST(ChooseTarget, TakesTheBestValuePerCostFirstInScanOrder)
{
    // The expected cells fit value divided by walking distance plus one: from {4, 0} the 10 four
    // steps off and the 4 one step off both give 2, so the smaller x decides. In the wall case the
    // 5 is four steps away instead of two, and 4/3 beats 5/5.
    const std::vector<ChoiceCase> cases{
        {"a near 12 beats a far 30",
         boardFromRows({". 12", ".", ".", ".", ".", "30"}),
         {0, 0},
         {1, 0}},
        {"equal ratios, smaller x wins", boardFromRows({". . . . 10", "4"}), {0, 0}, {0, 1}},
        {"equal ratios, smaller x wins the other way",
         boardFromRows({"10 . . . . 4"}),
         {4, 0},
         {0, 0}},
        {"equal ratios in one column, smaller y wins",
         boardFromRows({"6", ".", ".", ".", ".", ".", ".", "12"}),
         {0, 2},
         {0, 0}},
        {"walls lengthen the walk", boardFromRows({". X 5", ".", "4"}), {0, 0}, {0, 2}},
        {"column 9 and row 9 count",
         boardFromRows({"1", ".", ".", ".", ".", ".", ".", ".", ".", ". . . . . . . . . 90"}),
         {9, 8},
         {9, 9}},
        {"a treasure behind another is skipped",
         boardFromRows({". 1 100", "X X X"}),
         {0, 0},
         {1, 0}},
        {"standing on a treasure only that one counts", boardFromRows({"2 50"}), {0, 0}, {0, 0}},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseTarget(c.board, c.player), c.chosen);
    }
}

TEST(ChooseTarget, GivesMinusOneMinusOneWhenNothingQualifies)
{
    // A treasure stops the walk even when its value rules it out as a target, so the 9 behind the
    // 0 stays out of reach.
    const std::vector<ChoiceCase> cases{
        {"no treasure", TBoard{}, {5, 5}, NoPoint},
        {"walled in", boardFromRows({". X 7", "X X"}), {0, 0}, NoPoint},
        {"behind a treasure of value 0", boardFromRows({". 0 9", "X X X"}), {0, 0}, NoPoint},
        {"only a value 0", boardFromRows({". 0"}), {0, 0}, NoPoint},
        {"only negative values", boardFromRows({". -3 . -1"}), {0, 0}, NoPoint},
        {"standing on a treasure of value 0", boardFromRows({"0 50"}), {0, 0}, NoPoint},
        {"player off the board", boardFromRows({"5"}), NoPoint, NoPoint},
        {"player below the board", boardFromRows({"5"}), {0, 10}, NoPoint},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseTarget(c.board, c.player), c.chosen);
    }
}

} // namespace
