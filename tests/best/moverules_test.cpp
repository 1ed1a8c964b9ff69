/*
 * Checks what MoveRules concludes from single moves by handing learn the state before, the move
 * and the state after. The states are built by hand: a helper places the player on an otherwise
 * default board, and the tests then edit position, moves left or cells. What is learned stays in
 * the rules object, so a second learn can correct the first, and movesOf counts with the cost
 * learned before it.
 */
#include "best/moverules.h"

#include <gtest/gtest.h>

namespace {

TGameState standingAt(TPoint player, std::int32_t movesLeft)
{
    TGameState state;
    state.GameId = 2;
    state.PlayerPos = player;
    state.MovesLeft = movesLeft;
    return state;
}

// Each row: the reply to a move to the right from (3, 3) with 20 moves left.
TEST(MoveRules, LearnsWhatTheReplyToTheMoveShows)
{
    const struct
    {
        const char *name;
        TPoint after;
        std::int32_t movesLeft;
        bool wall; // (4, 3) is a wall on the board
        bool changed;
        std::int32_t cost;
        bool hiddenWall;
    } cases[] = {
        {"moved for one", {4, 3}, 19, false, false, 1, false},
        {"moved for two", {4, 3}, 18, false, true, 2, false},
        {"moved for nothing", {4, 3}, 20, false, false, 1, false},
        {"refused where no wall stands", {3, 3}, 20, false, true, 1, true},
        {"refused by a wall the board shows", {3, 3}, 20, true, false, 1, false},
        {"there and back by hand", {3, 3}, 18, false, false, 1, false},
        {"moved elsewhere by hand", {3, 4}, 19, false, false, 1, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TGameState before = standingAt({3, 3}, 20);
        // Set before the state is copied, so both boards show the wall and the refusal teaches
        // nothing new.
        if (row.wall)
            before.Board[4][3].Kind = TCellKind::ckWall;
        TGameState after = before;
        after.PlayerPos = row.after;
        after.MovesLeft = row.movesLeft;
        MoveRules rules;
        EXPECT_EQ(rules.learn(before, TMove::doprava, after), row.changed);
        EXPECT_EQ(rules.moveCost(), row.cost);
        EXPECT_EQ(rules.hiddenWall(cellIndex({4, 3})), row.hiddenWall);
        EXPECT_FALSE(rules.treasuresAppear());
    }
}

TEST(MoveRules, ACellThatLetsThePlayerInIsNoLongerAWall)
{
    const TGameState before = standingAt({3, 3}, 20);
    MoveRules rules;
    // The same state as reply means no step and no move spent: a refusal, so (4, 3) becomes a
    // hidden wall.
    ASSERT_TRUE(rules.learn(before, TMove::doprava, before));
    TGameState moved = before;
    moved.PlayerPos = {4, 3};
    moved.MovesLeft = 19;
    EXPECT_TRUE(rules.learn(before, TMove::doprava, moved));
    EXPECT_FALSE(rules.hiddenWall(cellIndex({4, 3})));
}

TEST(MoveRules, NotesTreasuresThatAppear)
{
    const TGameState before = standingAt({3, 3}, 20);
    TGameState after = before;
    after.PlayerPos = {4, 3};
    after.MovesLeft = 19;
    after.Board[7][7] = {TCellKind::ckTreasure, 12};
    MoveRules rules;
    // The step costs the usual 1, so the new treasure alone makes learn report a change.
    EXPECT_TRUE(rules.learn(before, TMove::doprava, after));
    EXPECT_TRUE(rules.treasuresAppear());
}

// The last move may overdraw the moves left: it still counts, and ends the game.
TEST(MoveRules, CountsTheMovesThatTheMovesLeftPayFor)
{
    const TGameState before = standingAt({3, 3}, 20);
    TGameState after = before;
    after.PlayerPos = {4, 3};
    // 20 - 17 makes a move cost 3. Above zero movesOf rounds up, so 4 gives 2 and 17 gives 6; zero
    // and below come back unchanged.
    after.MovesLeft = 17;
    MoveRules rules;
    rules.learn(before, TMove::doprava, after);
    for (const auto &[movesLeft, moves] : {std::pair{0, 0}, std::pair{-2, -2}, std::pair{1, 1},
                                           std::pair{3, 1}, std::pair{4, 2}, std::pair{17, 6}}) {
        EXPECT_EQ(rules.movesOf(movesLeft), moves) << movesLeft;
    }
}

} // namespace
