#include "server/game.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string_view>
#include <vector>

namespace server {

void PrintTo(const Walker &walker, std::ostream *os)
{
    *os << "at (" << walker.position.x << ", " << walker.position.y << "), carried "
        << walker.carried << ", delivered " << walker.delivered;
}

} // namespace server

namespace {

using namespace server;

using Rows = std::array<std::string_view, BoardSize>;

// Two characters a cell: ".." free, "XX" wall, "++" the player's home, "--" the rival's, a
// number a treasure.
Board boardFrom(const Rows &rows)
{
    Board board;
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            const std::string_view token = rows[static_cast<std::size_t>(y)].substr(2 * x, 2);
            Cell &cell = board.at({x, y});
            if (token == "XX")
                cell.kind = CellKind::Wall;
            else if (token == "++")
                board.playerHome = {x, y};
            else if (token == "--")
                board.rivalHome = Position{x, y};
            else if (token != "..")
                cell = {CellKind::Treasure, std::stoi(std::string(token))};
        }
    }
    return board;
}

constexpr Direction L = Direction::Left;
constexpr Direction P = Direction::Right;
constexpr Direction D = Direction::Down;
constexpr Direction N = Direction::Up;

// Home in the top-left corner, a 5 beside it, a 12 two rows below it, walls at (3, 0) and
// (1, 1).
constexpr Rows PlayerBoard{
    "++ 5..XX............", "..XX................", "12..................", "....................",
    "....................", "....................", "....................", "....................",
    "....................", "....................",
};

struct PlayerCase
{
    const char *name;
    std::int32_t moves;
    std::vector<Direction> directions;
    std::vector<MoveResult> results;
    Walker player;
    std::int32_t movesLeft;
    GameEnd end;
};

TEST(Game, FollowsThePlayersRules)
{
    using enum MoveResult;
    const PlayerCase cases[] = {
        {"off the board to the left and up costs nothing",
         10,
         {L, N},
         {OffBoard, OffBoard},
         {{0, 0}, 0, 0},
         10,
         GameEnd::None},
        {"off the bottom and the right edges",
         30,
         {D, D, D, D, D, D, D, D, D, D, P, P, P, P, P, P, P, P, P, P},
         {Moved, Moved, Moved, Moved, Moved, Moved, Moved, Moved, Moved, OffBoard,
          Moved, Moved, Moved, Moved, Moved, Moved, Moved, Moved, Moved, OffBoard},
         {{9, 9}, 12, 0},
         12,
         GameEnd::None},
        {"a wall stops the move and costs nothing",
         10,
         {P, P, P, D, D},
         {Moved, Moved, IntoWall, Moved, Moved},
         {{2, 2}, 5, 0},
         6,
         GameEnd::None},
        {"a wall below the treasure",
         10,
         {P, D},
         {Moved, IntoWall},
         {{1, 0}, 5, 0},
         9,
         GameEnd::None},
        {"stepping onto a treasure picks it up",
         10,
         {D, D},
         {Moved, Moved},
         {{0, 2}, 12, 0},
         8,
         GameEnd::None},
        {"stepping home delivers what is carried",
         10,
         {P, L},
         {Moved, Moved},
         {{0, 0}, 0, 5},
         8,
         GameEnd::None},
        {"coming home with nothing delivers nothing",
         10,
         {D, N},
         {Moved, Moved},
         {{0, 0}, 0, 0},
         8,
         GameEnd::None},
        {"a picked-up treasure is gone for good",
         10,
         {P, L, P, L},
         {Moved, Moved, Moved, Moved},
         {{0, 0}, 0, 5},
         6,
         GameEnd::None},
        {"the last move ends the game, and later ones are refused",
         2,
         {P, L, L, D},
         {Moved, Moved, Over, Over},
         {{0, 0}, 0, 5},
         0,
         GameEnd::MovesUsedUp},
        {"the end by moves shows what is still carried",
         1,
         {P},
         {Moved},
         {{1, 0}, 5, 0},
         0,
         GameEnd::MovesUsedUp},
        {"the last treasure brought home ends the game",
         10,
         {P, L, D, D, N, N, P},
         {Moved, Moved, Moved, Moved, Moved, Moved, Over},
         {{0, 0}, 0, 17},
         4,
         GameEnd::TreasuresGone},
        {"the board emptied goes on while something is carried",
         10,
         {P, L, D, D},
         {Moved, Moved, Moved, Moved},
         {{0, 2}, 12, 5},
         6,
         GameEnd::None},
        {"running out of moves on the last delivery counts as out of moves",
         6,
         {P, L, D, D, N, N},
         {Moved, Moved, Moved, Moved, Moved, Moved},
         {{0, 0}, 0, 17},
         0,
         GameEnd::MovesUsedUp},
    };
    for (const PlayerCase &c : cases) {
        SCOPED_TRACE(c.name);
        Game game(boardFrom(PlayerBoard), c.moves);
        std::vector<MoveResult> results;
        for (const Direction direction : c.directions)
            results.push_back(game.move(direction));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(game.player(), c.player);
        EXPECT_EQ(game.movesLeft(), c.movesLeft);
        EXPECT_EQ(game.end(), c.end);
        EXPECT_FALSE(game.rival().has_value());
    }
}

TEST(Game, ClearsAPickedUpTreasureFromTheBoard)
{
    Game game(boardFrom(PlayerBoard), 10);
    game.move(P);
    EXPECT_EQ(game.board().at({1, 0}), Cell{});
    EXPECT_EQ(game.board().at({0, 2}), (Cell{CellKind::Treasure, 12}));
}

struct RivalCase
{
    const char *name;
    Rows rows;
    std::vector<Direction> playerMoves;
    Walker rival;
    Walker player;
    GameEnd end;
};

TEST(Game, MovesTheRivalAfterEachPlayerMove)
{
    const Rows twoNearTheRival{
        "++..........30.. 8--", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        ".................. 3",
    };
    const RivalCase cases[] = {
        {"the rival walks to the nearest treasure and takes it first",
         twoNearTheRival,
         {D},
         {{8, 0}, 8, 0},
         {{0, 1}, 0, 0},
         GameEnd::None},
        {"the rival brings one treasure home before it fetches the next",
         twoNearTheRival,
         {D, N, D, N, D},
         {{6, 0}, 30, 8},
         {{0, 1}, 0, 0},
         GameEnd::None},
        {"a refused player move does not move the rival",
         twoNearTheRival,
         {L, N, D},
         {{8, 0}, 8, 0},
         {{0, 1}, 0, 0},
         GameEnd::None},
        {"of equally near treasures the rival takes the topmost",
         {"++..................", "....................", "..........11........",
          "....................", "......12..--........", "....................",
          "....................", "....................", "....................",
          "...................."},
         {D, N},
         {{5, 2}, 11, 0},
         {{0, 0}, 0, 0},
         GameEnd::None},
        {"of equally near treasures in one row the rival takes the leftmost",
         {"++..................", "....................", "....................",
          "....................", "......12..--..13....", "....................",
          "....................", "....................", "....................",
          "...................."},
         {D, N},
         {{3, 4}, 12, 0},
         {{0, 0}, 0, 0},
         GameEnd::None},
        {"of the moves that shorten its walk the rival takes the first of L, P, D, N",
         {"++..................", "....................", "....................",
          "....................", "........--..........", "....................",
          "....................", ".. 7................", "....................",
          "...................."},
         {D},
         {{3, 4}, 0, 0},
         {{0, 1}, 0, 0},
         GameEnd::None},
        {"the rival walks around a wall",
         {"++..................", "....................", "....................",
          "....................", "......XX--..........", "....................",
          "....................", ".. 7................", "....................",
          "...................."},
         {D},
         {{4, 5}, 0, 0},
         {{0, 1}, 0, 0},
         GameEnd::None},
        {"the player gets a treasure that both reach at once",
         {"++ 9--..............", "....................", "....................",
          "....................", "....................", "....................",
          "....................", "....................", "....................",
          "...................."},
         {P, D},
         {{2, 0}, 0, 0},
         {{1, 1}, 9, 0},
         GameEnd::None},
        {"the game ends when the rival takes the last treasure",
         {"++........ 4--......", "....................", "....................",
          "....................", "....................", "....................",
          "....................", "....................", "....................",
          "...................."},
         {D},
         {{5, 0}, 4, 0},
         {{0, 1}, 0, 0},
         GameEnd::TreasuresGone},
        {"with nothing left to fetch the rival stays at home",
         {"++ 3.. 9--..........", "....................", "....................",
          "....................", "....................", "....................",
          "....................", "....................", "....................",
          "...................."},
         {P, P, D},
         {{4, 0}, 0, 9},
         {{2, 1}, 3, 0},
         GameEnd::None},
    };
    for (const RivalCase &c : cases) {
        SCOPED_TRACE(c.name);
        Game game(boardFrom(c.rows), 50);
        for (const Direction direction : c.playerMoves)
            game.move(direction);
        ASSERT_TRUE(game.rival().has_value());
        EXPECT_EQ(*game.rival(), c.rival);
        EXPECT_EQ(game.player(), c.player);
        EXPECT_EQ(game.end(), c.end);
    }
}

} // namespace
