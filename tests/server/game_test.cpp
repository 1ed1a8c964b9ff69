/*
 * Plays whole games on hand-drawn boards and checks where the player and the rival end up, what
 * they carry and have delivered, and how the game ends. Boards are drawn as text, turned into a
 * Board by boardFrom, given to a Game and driven through move. The tests go from the player's
 * rules to the rival's default behaviour and then its options, each table adding what the one
 * before left out. The last tests cover newly dealt treasures and hash complete seeded games, so a
 * change in any reply byte shows.
 */
#include "server/game.h"

#include "server/boardgenerator.h"
#include "server/replytext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Lets a failed comparison print a readable walker. It has to stand in Walker's own namespace,
// because GoogleTest finds it by argument-dependent lookup.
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
    // Homes are recorded as positions and their cells stay free. A board without "--" has no rival
    // home, and a Game made from it has no rival. The coordinates follow the drawing: x counts
    // pairs of characters, y counts rows.
    Board board;
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            // A one-digit treasure is written with a leading blank, " 5", to keep the row 20
            // characters long; std::stoi skips that blank. A token that is neither a mark nor a
            // number makes std::stoi throw.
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

// One-letter names keep the move lists in the tables short enough to read as a walk.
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

// Holds one expected result for each direction, in order. The field moves is the budget the game
// starts with, movesLeft what remains of it.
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
    // A move costs one from the budget only if it succeeds. In the second case 18 of 20 moves
    // count, so 30 falls to 12, and the 12 picked up at (0, 2) is still carried. Treasures run out
    // only when the board is empty and the player carries nothing: after P, L, D, D the 12 in hand
    // keeps the game going, and N, N ends it with 17 delivered. If that delivery also uses the
    // last move, as with a budget of 6, MovesUsedUp is reported. Once the game is over, move
    // answers Over and changes nothing.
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
        // A new game on a fresh board for each case, since picking up a treasure changes the
        // board.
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
    // The cell must equal a default Cell, so its value is cleared along with its kind. The 12
    // shows that other cells are left alone.
    EXPECT_EQ(game.board().at({1, 0}), Cell{});
    EXPECT_EQ(game.board().at({0, 2}), (Cell{CellKind::Treasure, 12}));
}

// The rival and the player are compared after the last of playerMoves; results of single moves are
// not kept.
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
    // From the rival's home at (9, 0) the 8 is one step away, the 30 three steps and the 3 nine
    // steps down.
    const Rows twoNearTheRival{
        "++..........30.. 8--", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        ".................. 3",
    };
    // The rival takes one step after each successful player move, and none after a refused one. In
    // the second case its five steps are: onto the 8, home with it, then three steps left onto the
    // 30. An empty board ends the game even while the rival still carries its treasure, as in the
    // case with the 4; what the player carries keeps it going, as in the last case with the 3.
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
        // With 50 moves the budget can't run out, so an ending here comes from the treasures.
        Game game(boardFrom(c.rows), 50);
        for (const Direction direction : c.playerMoves)
            game.move(direction);
        // Stops the test before the optional is dereferenced.
        ASSERT_TRUE(game.rival().has_value());
        EXPECT_EQ(*game.rival(), c.rival);
        EXPECT_EQ(game.player(), c.player);
        EXPECT_EQ(game.end(), c.end);
    }
}

// Adds the rules under test to the drawing and the moves. How the game ends is not compared.
struct RuleCase
{
    const char *name;
    GameRules rules;
    Rows rows;
    std::vector<Direction> playerMoves;
    Walker rival;
    Walker player;
};

TEST(Game, MovesTheRivalByTheRulesOfItsOptions)
{
    // Its home in the top row between a 2 one step right, a 12 two steps left and a 30 nine
    // steps down: each target rule sends it another way.
    const Rows threeWays{
        "......12..-- 2......", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "++........30........",
    };
    // A 2 beside its home and a 3 two rows below the 2; the player picks up the 1 and carries
    // it, so that the game goes on.
    const Rows twoInAColumn{
        "++ 1......-- 2......", "....................", "............ 3......",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "....................",
    };
    // The 11 at (5, 2) and the 12 at (3, 4) are both two steps from the rival's home at (5, 4), so
    // the tie rule alone decides between them.
    const Rows equallyNear{
        "++..................", "....................", "..........11........",
        "....................", "......12..--........", "....................",
        "....................", "....................", "....................",
        "....................",
    };
    // The 7 at (1, 7) lies to the left of and below the home at (4, 4), so either first step
    // shortens the walk.
    const Rows leftOrDown{
        "++..................", "....................", "....................",
        "....................", "........--..........", "....................",
        "....................", ".. 7................", "....................",
        "....................",
    };
    // The walks over and under the wall between the rival and the 5 are equally long.
    const Rows aroundAWall{
        "++..................", "....................", "....................",
        "....................", "..........--XX 5....", "....................",
        "....................", "....................", "....................",
        "....................",
    };
    // The 9 is one step from the player and one from the rival, so whoever moves first gets it.
    const Rows bothReachIt{
        "++ 9--..............", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        "....................",
    };
    const Rows twoNearTheRival{
        "++..........30.. 8--", "....................", "....................",
        "....................", "....................", "....................",
        "....................", "....................", "....................",
        ".................. 3",
    };
    // Designated initializers leave the other options at their defaults, so a case differs from
    // the default game just in what it names.
    const GameRules valuePerStep{.rivalTarget = RivalTarget::ValuePerStep};
    const GameRules mostValuable{.rivalTarget = RivalTarget::MostValuable};
    const GameRules collectAll{.rivalTarget = RivalTarget::CollectAll};
    // From (5, 0) in threeWays the value per step is 2 / 1 = 2, 12 / 2 = 6 and 30 / 9, about 3.3,
    // so that rule goes left for the 12, while the nearest rule goes right and the most valuable
    // rule goes down. Each of several steps in a move is decided afresh: with three steps and two
    // moves, the rival takes the 8, brings it home, walks three steps to the 30 and turns back
    // one, ending at (7, 0). A walker may enter a cell the other one stands on, as in the
    // moving-first case.
    const RuleCase cases[] = {
        {"the nearest treasure by default", {}, threeWays, {P}, {{6, 0}, 2, 0}, {{1, 9}, 0, 0}},
        {"the most value per step", valuePerStep, threeWays, {P}, {{4, 0}, 0, 0}, {{1, 9}, 0, 0}},
        {"most value per step, then home with it",
         valuePerStep,
         threeWays,
         {P, L, P, L},
         {{5, 0}, 0, 12},
         {{0, 9}, 0, 0}},
        {"of equal value per step the first in row order",
         valuePerStep,
         {"...... 4..-- 2......", "....................", "....................",
          "....................", "....................", "....................",
          "....................", "....................", "....................",
          "++.................."},
         {P},
         {{4, 0}, 0, 0},
         {{1, 9}, 0, 0}},
        {"the most valuable", mostValuable, threeWays, {P}, {{5, 1}, 0, 0}, {{1, 9}, 0, 0}},
        {"of equally valuable treasures the nearest",
         mostValuable,
         {".. 9......--.. 9....", "....................", "....................",
          "....................", "....................", "....................",
          "....................", "....................", "....................",
          "++.................."},
         {P},
         {{6, 0}, 0, 0},
         {{1, 9}, 0, 0}},
        {"picking up what lies on the way to the most valuable, then home",
         mostValuable,
         {"..........--........", "....................", "....................",
          "....................", ".......... 2........", "....................",
          "....................", "....................", "....................",
          "++........30........"},
         {N, N, N, N, N},
         {{5, 3}, 2, 0},
         {{0, 4}, 0, 0}},
        {"home after each treasure by default",
         {},
         twoInAColumn,
         {P, P},
         {{5, 0}, 0, 2},
         {{2, 0}, 1, 0}},
        {"collecting everything before it goes home",
         collectAll,
         twoInAColumn,
         {P, P, P},
         {{6, 2}, 5, 0},
         {{3, 0}, 1, 0}},
        {"collecting everything, then home",
         collectAll,
         twoInAColumn,
         {P, P, P, P, P, P},
         {{5, 0}, 0, 5},
         {{6, 0}, 1, 0}},
        {"of equally near treasures the bottommost with reversed ties",
         {.reversedTies = true},
         equallyNear,
         {D, N},
         {{3, 4}, 12, 0},
         {{0, 0}, 0, 0}},
        {"of the shortening moves the first of N, D, P, L with reversed ties",
         {.reversedTies = true},
         leftOrDown,
         {D},
         {{4, 5}, 0, 0},
         {{0, 1}, 0, 0}},
        {"around a wall over the top with reversed ties",
         {.reversedTies = true},
         aroundAWall,
         {D},
         {{5, 3}, 0, 0},
         {{0, 1}, 0, 0}},
        {"around a wall below by default", {}, aroundAWall, {D}, {{5, 5}, 0, 0}, {{0, 1}, 0, 0}},
        {"moving first, the rival takes what both reach at once",
         {.rivalFirst = true},
         bothReachIt,
         {P},
         {{1, 0}, 9, 0},
         {{1, 0}, 0, 0}},
        {"two steps a move",
         {.rivalSteps = 2},
         twoNearTheRival,
         {D},
         {{9, 0}, 0, 8},
         {{0, 1}, 0, 0}},
        {"each step is chosen anew",
         {.rivalSteps = 3},
         twoNearTheRival,
         {D, D},
         {{7, 0}, 30, 8},
         {{0, 2}, 0, 0}},
        {"first and twice",
         {.rivalFirst = true, .rivalSteps = 2},
         bothReachIt,
         {P},
         {{2, 0}, 0, 9},
         {{1, 0}, 0, 0}},
        {"a refused move moves no rival",
         {.rivalSteps = 3},
         twoNearTheRival,
         {L, N},
         {{9, 0}, 0, 0},
         {{0, 0}, 0, 0}},
    };
    // The same check as for the default rules, with the case's own rules passed to the game.
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        Game game(boardFrom(c.rows), 50, c.rules);
        for (const Direction direction : c.playerMoves)
            game.move(direction);
        ASSERT_TRUE(game.rival().has_value());
        EXPECT_EQ(*game.rival(), c.rival);
        EXPECT_EQ(game.player(), c.player);
    }
}

int treasureCount(const Board &board)
{
    int count = 0;
    for (const Cell &cell : board.cells)
        count += cell.kind == CellKind::Treasure ? 1 : 0;
    return count;
}

TEST(Game, DealsANewTreasureWhereNobodyStandsAfterEachPickUp)
{
    for (const bool rivalFirst : {false, true}) {
        // Starts the walk anew for both orders of play, so they draw from the same stream of
        // directions.
        std::uint64_t walk = 3;
        int pickUps = 0;
        for (std::int32_t id = 1; id <= 20; ++id) {
            const Board start = generateBoard(5 + id, 10, true);
            Game game(start, 100, {.rivalFirst = rivalFirst, .rivalSteps = 2, .newTreasures = true},
                      newTreasureRandom(5 + id));
            // A copy, so that the cells changed by the next move can be told from the untouched
            // ones.
            Board before = game.board();
            while (game.end() == GameEnd::None) {
                // A linear congruential step; the unsigned product wraps modulo 2 to the 64th,
                // which is well defined. The top two bits, walk >> 62, give an index from 0 to 3
                // into Directions.
                walk = walk * 6364136223846793005u + 1442695040888963407u;
                // Both walkers are read before the move, as the carried amounts are compared with
                // those after it.
                const Walker player = game.player();
                const Walker rival = *game.rival();
                game.move(Directions[walk >> 62]);
                const Board &board = game.board();
                // A treasure taken in a move is replaced within that same move, so the count stays
                // at the 10 the board began with. With a treasure on the board throughout, these
                // games end by running out of moves.
                ASSERT_EQ(treasureCount(board), 10);
                // Looks at both walkers and both homes after the move: a new treasure dealt under
                // one of them would make its cell something other than Free.
                for (const Position p : {game.player().position, game.rival()->position,
                                         board.playerHome, *board.rivalHome})
                    EXPECT_EQ(board.at(p).kind, CellKind::Free);
                for (std::size_t i = 0; i < board.cells.size(); ++i) {
                    // Leaves just the cells that became a treasure or changed their value, that
                    // is, the newly dealt ones.
                    if (board.cells[i] == before.cells[i] ||
                        board.cells[i].kind != CellKind::Treasure)
                        continue;
                    EXPECT_GE(board.cells[i].value, 1);
                    EXPECT_LE(board.cells[i].value, MaxTreasureValue);
                }
                // A larger carried amount means a pick-up. A rival that takes a treasure and
                // delivers it within its two steps shows no rise, so the count may be too low but
                // not too high.
                pickUps += (game.player().carried > player.carried ? 1 : 0) +
                           (game.rival()->carried > rival.carried ? 1 : 0);
                before = board;
            }
        }
        // Guards against a run in which hardly anything was picked up and the checks above had
        // little to test.
        EXPECT_GT(pickUps, 40) << rivalFirst;
    }
}

TEST(Game, DealsTheSameNewTreasuresForTheSameSeed)
{
    // The board's seed and the moves are fixed, so two runs can differ only through the seed of
    // the new treasures.
    const auto played = [](std::uint64_t seed) {
        Game game(generateBoard(1, 10, true), 100, {.newTreasures = true}, newTreasureRandom(seed));
        std::string replies;
        for (int i = 0; i < 60; ++i) {
            // A fixed pattern without a random source: the indices begin 0, 3, 3, 2, 2, 2 and
            // repeat after 11 moves. Refused moves do no harm, as the reply is recorded anyway.
            game.move(Directions[static_cast<std::size_t>(i * 7 % 11 % 4)]);
            replies += gameReply(1, game);
        }
        return replies;
    };
    EXPECT_EQ(played(1), played(1));
    EXPECT_NE(played(1), played(2));
}

TEST(Game, DealsNoNewTreasureWhereNoCellIsLeft)
{
    Board board;
    for (Cell &cell : board.cells)
        cell.kind = CellKind::Wall;
    // Opens two cells in a board full of walls: the home and, beside it, the sole treasure.
    board.at({0, 0}) = {};
    board.at({1, 0}) = {CellKind::Treasure, 5};
    board.playerHome = {0, 0};
    Game game(board, 10, {.newTreasures = true});
    EXPECT_EQ(game.move(P), MoveResult::Moved);
    // The two cells that aren't walls are now the home and the one the player stands on, so no
    // place is left for a new treasure. The move succeeds all the same, and the game goes on until
    // the 5 is delivered.
    EXPECT_FALSE(game.board().hasTreasure());
    game.move(L);
    EXPECT_EQ(game.player(), (Walker{{0, 0}, 0, 5}));
    EXPECT_EQ(game.end(), GameEnd::TreasuresGone);
}

// Every published figure was measured on these rules: the boards and the rival's walk of
// games without any rule option must stay byte for byte what they were. The hash is that of
// the server before the rule options, each board dealt as the first game of its seed.
TEST(Game, PlaysSeededGamesWithoutRuleOptionsExactlyAsEver)
{
    std::uint64_t hash = 14695981039346656037u; // FNV-1a over every reply
    const auto add = [&hash](const std::string &reply) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the high bits of the hash.
        for (const char c : reply)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    };
    // One walk runs through all 80 games, 40 without a rival and then 40 with one. A game that
    // takes more or fewer moves than before therefore shifts the directions of those after it.
    std::uint64_t walk = 1;
    for (const bool withRival : {false, true}) {
        for (std::int32_t id = 1; id <= 40; ++id) {
            Game game(generateBoard(static_cast<std::uint64_t>(id) * 7919, 10, withRival), 100);
            add(gameReply(id, game));
            while (game.end() == GameEnd::None) {
                walk = walk * 6364136223846793005u + 1442695040888963407u;
                const MoveResult result = game.move(Directions[walk >> 62]);
                // Refused moves go into the hash too, through their own reply, so a changed
                // refusal is noticed although the board stays the same.
                add(result == MoveResult::Moved ? gameReply(id, game) : refusalReply(result));
            }
            add(gameOverReply(game));
        }
    }
    // The hash tells that something changed, not where. To find the place, compare the replies
    // themselves from before and after the change.
    EXPECT_EQ(hash, 10052794209312096178u);
}

} // namespace
