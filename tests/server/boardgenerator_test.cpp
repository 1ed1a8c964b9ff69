/*
 * Tests generateBoard, which turns a seed, a number of treasures and a rival flag into a board.
 * One printed board pins the exact result for a seed, a set of printed boards shows that seeds
 * differ, and a sweep over many seeds checks the rules a finished board must meet. Boards are
 * compared as the text of a server reply, so the reply format takes part in the first two tests.
 */
#include "server/boardgenerator.h"
#include "server/boardwalks.h"
#include "server/game.h"
#include "server/replytext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace server;

int countOf(const Board &board, CellKind kind)
{
    int count = 0;
    for (const Cell &cell : board.cells)
        count += cell.kind == kind ? 1 : 0;
    return count;
}

// Skips the two lines ahead of the board in the reply, then takes ten rows of 20 characters and a
// line break, 210 characters in all.
std::string rows(const Board &board)
{
    const std::string reply = gameReply(1, Game(board, 1));
    const std::size_t start = reply.find('\n', reply.find('\n') + 1) + 1;
    return reply.substr(start, 10 * 21);
}

TEST(BoardGenerator, GivesTheSameBoardForASeedWithEveryStandardLibrary)
{
    EXPECT_EQ(rows(generateBoard(1, 10, true)), "24..XX........XX30..\n"
                                                "XX..........XX....XX\n"
                                                ".. 9..--......XX..XX\n"
                                                "..XXXX..XXXX........\n"
                                                "30..XX............XX\n"
                                                "....XX............12\n"
                                                "XX..XX..............\n"
                                                "....XX....1210..++..\n"
                                                "....XX....182529....\n"
                                                "........XX....XX..XX\n");
    EXPECT_EQ(generateBoard(77, 10, false), generateBoard(77, 10, false));
}

TEST(BoardGenerator, GivesEachSeedItsOwnBoard)
{
    std::set<std::string> boards;
    for (std::uint64_t seed = 3; seed < 103; ++seed)
        boards.insert(rows(generateBoard(seed, 10, false)));
    // The halves of the seed both count.
    boards.insert(rows(generateBoard(std::uint64_t{3} << 32, 10, false)));
    // This seed shares its low half with seed 3 and the one before has a zero low half. Ignoring
    // the high half would repeat the board of seed 3, and the set would fall short of 100 + 2
    // boards.
    boards.insert(rows(generateBoard((std::uint64_t{1} << 32) + 3, 10, false)));
    EXPECT_EQ(boards.size(), 102u);
}

TEST(BoardGenerator, PlacesHomesTreasuresAndWallsThatCutNoFreeCellOff)
{
    for (const int treasures : {1, 10, MaxTreasures}) {
        for (const bool withRival : {false, true}) {
            for (std::uint64_t seed = 0; seed < 100; ++seed) {
                SCOPED_TRACE(testing::Message() << "treasures " << treasures << ", rival "
                                                << withRival << ", seed " << seed);
                const Board board = generateBoard(seed, treasures, withRival);
                EXPECT_EQ(countOf(board, CellKind::Treasure), treasures);
                for (const Cell &cell : board.cells) {
                    if (cell.kind == CellKind::Treasure) {
                        EXPECT_GE(cell.value, 1);
                        EXPECT_LE(cell.value, MaxTreasureValue);
                    }
                }
                // A lower bound, not an exact count, because the number of walls varies from board
                // to board.
                EXPECT_GE(countOf(board, CellKind::Wall), WallAttempts / 2);

                ASSERT_TRUE(isInside(board.playerHome));
                EXPECT_EQ(board.at(board.playerHome), Cell{});
                // Asserted, not just expected, because the block below dereferences the rival's
                // home.
                ASSERT_EQ(board.rivalHome.has_value(), withRival);
                if (withRival) {
                    ASSERT_TRUE(isInside(*board.rivalHome));
                    EXPECT_EQ(board.at(*board.rivalHome), Cell{});
                    EXPECT_NE(*board.rivalHome, board.playerHome);
                }

                const WalkDistances fromHome = walkDistances(board, board.playerHome);
                // Walls have distance -1. The equality works both ways: a free or treasure cell
                // with a negative distance would be cut off from home.
                for (std::size_t i = 0; i < board.cells.size(); ++i)
                    EXPECT_EQ(board.cells[i].kind == CellKind::Wall, fromHome[i] < 0) << i;
            }
        }
    }
}

} // namespace
