#include "match/rivaloptimum.h"

#include "best/routesearch.h"
#include "game/replyreader.h"
#include "server/boardgenerator.h"
#include "server/game.h"
#include "server/replytext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace server;

// The most that any sequence of accepted moves delivers, played by the server's own rules;
// games that reach the same reply are the same game from there on.
std::int32_t bruteForce(const Game &game, std::unordered_map<std::string, std::int32_t> &seen)
{
    if (game.end() != GameEnd::None)
        return game.player().delivered;
    const std::string reply = gameReply(1, game);
    if (const auto found = seen.find(reply); found != seen.end())
        return found->second;
    std::int32_t best = game.player().delivered;
    for (const Direction direction : Directions) {
        Game next = game;
        if (next.move(direction) == MoveResult::Moved)
            best = std::max(best, bruteForce(next, seen));
    }
    seen.emplace(reply, best);
    return best;
}

std::int32_t bruteForce(const Game &game)
{
    std::unordered_map<std::string, std::int32_t> seen;
    return bruteForce(game, seen);
}

// A few cells in the top-left corner, walled off from the rest: both homes, a few treasures
// and perhaps a wall inside, so that the rival meets the player at once.
Board smallBoard(std::mt19937 &random)
{
    const auto below = [&random](int bound) { return static_cast<int>(random() % bound); };
    const int width = 3 + below(4);
    const int height = 2 + below(4);
    Board board;
    std::vector<Position> open;
    for (int y = 0; y < server::BoardSize; ++y)
        for (int x = 0; x < server::BoardSize; ++x) {
            if (x < width && y < height)
                open.push_back({x, y});
            else
                board.at({x, y}).kind = CellKind::Wall;
        }
    std::shuffle(open.begin(), open.end(), random);
    board.playerHome = open[0];
    board.rivalHome = open[1];
    const int treasures = std::min(2 + below(4), width * height - 3);
    for (int i = 0; i < treasures; ++i)
        board.at(open[static_cast<std::size_t>(2 + i)]) = {CellKind::Treasure, 1 + below(30)};
    if (below(2) == 0)
        board.at(open[static_cast<std::size_t>(2 + treasures)]).kind = CellKind::Wall;
    return board;
}

GamePosition startOf(const Board &board, std::int32_t moves)
{
    GamePosition position{board, {board.playerHome, 0, 0}, {}, moves};
    if (board.rivalHome)
        position.rival.position = *board.rivalHome;
    return position;
}

TEST(RivalOptimum, IsTheBestOfEveryMoveSequenceUnderEachRule)
{
    const GameRules ruleSets[] = {
        {},
        {.rivalTarget = server::RivalTarget::ValuePerStep},
        {.rivalTarget = server::RivalTarget::MostValuable},
        {.rivalTarget = server::RivalTarget::CollectAll},
        {.reversedTies = true},
        {.rivalFirst = true},
        {.rivalSteps = 2},
        {.rivalTarget = server::RivalTarget::CollectAll, .rivalFirst = true, .rivalSteps = 3},
    };
    std::mt19937 random(2026);
    for (const GameRules &rules : ruleSets) {
        int rivalMatters = 0;
        for (int i = 0; i < 25; ++i) {
            const Board board = smallBoard(random);
            const std::int32_t moves = 6 + static_cast<std::int32_t>(random() % 20);
            SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(rules.rivalTarget)
                                            << ", board " << i << ", moves " << moves);
            const std::int32_t expected = bruteForce(Game(board, moves, rules));
            const RivalOptimum found = searchRivalOptimum(startOf(board, moves), rules, 1'000'000);
            ASSERT_EQ(found.value, expected);
            Board alone = board;
            alone.rivalHome.reset();
            rivalMatters += bruteForce(Game(alone, moves)) != expected ? 1 : 0;
        }
        // The boards must be ones where the rival takes something away.
        EXPECT_GE(rivalMatters, 5);
    }
}

// Here a position that has delivered more than another on the same cell, with the same
// treasures left, carries less: it must not hide the one that would bring more home.
TEST(RivalOptimum, KeepsWhatCarriesMoreBesideWhatDeliveredMore)
{
    Board board;
    for (Cell &cell : board.cells)
        cell.kind = CellKind::Wall;
    const std::pair<Position, std::int32_t> treasures[] = {
        {{0, 0}, 28}, {{3, 0}, 30}, {{1, 1}, 4}, {{2, 1}, 23}, {{3, 1}, 24}};
    for (const auto &[position, value] : treasures)
        board.at(position) = {CellKind::Treasure, value};
    board.playerHome = {1, 0};
    board.rivalHome = {2, 0};
    board.at({1, 0}) = {};
    board.at({2, 0}) = {};
    const GameRules rules{.rivalTarget = server::RivalTarget::CollectAll};
    ASSERT_EQ(bruteForce(Game(board, 25, rules)), 55);
    EXPECT_EQ(searchRivalOptimum(startOf(board, 25), rules, 1'000'000).value, 55);
}

TEST(RivalOptimum, StartsFromAnyPositionAReplyShows)
{
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        Game game(smallBoard(random), 12, {.rivalSteps = 2});
        for (int k = 0; k < 4; ++k)
            game.move(Directions[random() % 4]);
        if (game.end() != GameEnd::None)
            continue;
        GamePosition position{game.board(), game.player(), *game.rival(), game.movesLeft()};
        EXPECT_EQ(searchRivalOptimum(position, {.rivalSteps = 2}, 1'000'000).value,
                  bruteForce(game));
    }
}

TEST(RivalOptimum, ReadsThePositionThatTheServersReplyShows)
{
    Game game(generateBoard(3, 10, true), 100, {});
    for (const Direction direction : {Direction::Left, Direction::Up, Direction::Up})
        game.move(direction);
    // On until the rival carries something too, so that every number of the reply counts.
    for (int i = 0; game.rival()->carried == 0 && i < 30; ++i)
        game.move(i % 2 == 0 ? Direction::Down : Direction::Up);
    ASSERT_GT(game.rival()->carried, 0);
    ASSERT_EQ(game.end(), GameEnd::None);
    TGameState state;
    applyReply(state, QString::fromStdString(gameReply(1, game)));
    const std::optional<GamePosition> position = gamePosition(state);
    ASSERT_TRUE(position);
    Board board = game.board();
    EXPECT_EQ(position->board, board);
    EXPECT_EQ(position->player, game.player());
    EXPECT_EQ(position->rival, *game.rival());
    EXPECT_EQ(position->movesLeft, game.movesLeft());

    state.HomePos = NoPoint;
    EXPECT_FALSE(gamePosition(state));
}

// Without a rival the search agrees with the route search on full boards.
TEST(RivalOptimum, MatchesTheOptimumWithoutARival)
{
    for (std::uint64_t seed = 1; seed <= 15; ++seed) {
        SCOPED_TRACE(seed);
        const Game game(generateBoard(seed, 10, false), 100);
        TGameState state;
        applyReply(state, QString::fromStdString(gameReply(1, game)));
        EXPECT_EQ(searchRivalOptimum(*gamePosition(state), {}, RivalOptimumWork).value,
                  optimumWithoutRival(state));
    }
}

// Boards where keeping only the most promising positions of each move falls short by a few
// points: the value must come from a search that drops none that can still win.
TEST(RivalOptimum, IsExactWhereTheBestLookingPositionsMissIt)
{
    const struct
    {
        std::uint64_t seed;
        GameRules rules;
        std::int32_t optimum;
    } cases[] = {
        {1, {.rivalTarget = server::RivalTarget::ValuePerStep}, 170},
        {20, {.rivalSteps = 2}, 67},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seed);
        const Board board = generateBoard(c.seed, 12, true);
        EXPECT_EQ(searchRivalOptimum(startOf(board, 100), c.rules, RivalOptimumWork).value,
                  c.optimum);
    }
}

TEST(RivalOptimum, GivesNoValueWhenTheWorkRunsOut)
{
    const Board board = generateBoard(1, 10, true);
    const RivalOptimum full = searchRivalOptimum(startOf(board, 100), {}, RivalOptimumWork);
    ASSERT_TRUE(full.value);
    EXPECT_EQ(*full.value, 166);
    const RivalOptimum exact = searchRivalOptimum(startOf(board, 100), {}, full.work);
    EXPECT_EQ(exact.value, full.value);
    EXPECT_EQ(exact.work, full.work);
    EXPECT_FALSE(searchRivalOptimum(startOf(board, 100), {}, full.work - 1).value);
}

} // namespace
