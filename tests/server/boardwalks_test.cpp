/*
 * Tests two helpers on small boards: walkDistances, which gives the step count from one cell to
 * each cell or -1 where no walk leads, and freeCellsConnected, which tells whether the free cells
 * form one connected area.
 */
#include "server/boardwalks.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using namespace server;

Board boardWithWalls(std::initializer_list<Position> walls)
{
    Board board;
    for (const Position p : walls)
        board.at(p).kind = CellKind::Wall;
    return board;
}

TEST(BoardWalks, CountsStepsAroundWallsAndLeavesWallsUnreached)
{
    // A wall column at x = 1 from the top to row 8: the way from (0, 0) to (2, 0) runs
    // through row 9.
    Board board;
    for (int y = 0; y <= 8; ++y)
        board.at({1, y}).kind = CellKind::Wall;
    const WalkDistances distances = walkDistances(board, {0, 0});
    // Down to row 9 is 9 steps, two across and 9 up again give 20 for (2, 0). Cell (9, 9) needs no
    // detour, so it has the plain 18.
    EXPECT_EQ(distances[Board::index({0, 0})], 0);
    EXPECT_EQ(distances[Board::index({0, 9})], 9);
    EXPECT_EQ(distances[Board::index({2, 0})], 9 + 2 + 9);
    EXPECT_EQ(distances[Board::index({1, 4})], -1);
    EXPECT_EQ(distances[Board::index({9, 9})], 9 + 9);
}

TEST(BoardWalks, FindsAFreeCellCutOff)
{
    struct Case
    {
        const char *name;
        Board board;
        bool connected;
    };
    // Diagonal neighbours don't connect: walls at (1, 0) and (0, 1) are enough to cut off (0, 0),
    // although (1, 1) is free.
    const Case cases[] = {
        {"no walls", Board{}, true},
        {"a corner closed by two walls", boardWithWalls({{1, 0}, {0, 1}}), false},
        {"a corner with one way out", boardWithWalls({{1, 0}}), true},
        {"a cell closed in the middle", boardWithWalls({{4, 3}, {6, 3}, {5, 2}, {5, 4}}), false},
        {"a full wall across the board",
         boardWithWalls(
             {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(freeCellsConnected(c.board), c.connected);
    }
}

} // namespace
