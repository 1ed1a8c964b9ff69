/*
 * Plays short games on boards laid out by hand and checks the text the server writes for a running
 * game, a finished one and a refused move. The text is mostly read back with the client's
 * applyReply(), which ties the writer to the reader. One test compares the exact characters
 * instead, because a mistake made alike on both sides would pass the round trip.
 */
#include "game/replyreader.h"
#include "server/replytext.h"
#include "support/printers.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace server;

QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Treasures 1 to 30 in the first three rows, walls in row 5, the player's home at (2, 7)
// and the rival's at (9, 9).
Board everyToken()
{
    Board board;
    // Fills row by row: i = 24 lands at x = 4, y = 2 with value 25. The values cover both one and
    // two digits.
    for (int i = 0; i < 30; ++i)
        board.at({i % server::BoardSize, i / server::BoardSize}) = {CellKind::Treasure, i + 1};
    // Walls stand at every second x, so row 5 has walls and empty cells side by side.
    for (int x = 0; x < server::BoardSize; x += 2)
        board.at({x, 5}).kind = CellKind::Wall;
    board.playerHome = {2, 7};
    board.rivalHome = Position{9, 9};
    return board;
}

TEST(ReplyText, IsReadBackByTheClientAsTheBoardAndBothPlayers)
{
    Game game(everyToken(), 40);
    // One move up takes the player from (2, 7) to (2, 6) and one of the 40 moves. The rival moves
    // in the same step, from (9, 9) to (9, 8).
    game.move(Direction::Up);

    TGameState state;
    EXPECT_EQ(applyReply(state, text(gameReply(17, game))).outcome, ReplyOutcome::Normal);

    // The cells are taken from the game after the move; an empty one keeps the default of a new
    // state. Positions and counts are written out below, so they do not depend on the game's own
    // answers.
    TGameState expected;
    for (int x = 0; x < server::BoardSize; ++x) {
        for (int y = 0; y < server::BoardSize; ++y) {
            const Cell &cell = game.board().at({x, y});
            if (cell.kind == CellKind::Wall)
                expected.Board[x][y].Kind = TCellKind::ckWall;
            else if (cell.kind == CellKind::Treasure)
                expected.Board[x][y] = {TCellKind::ckTreasure, cell.value};
        }
    }
    expected.GameId = 17;
    expected.MovesLeft = 39;
    expected.PlayerPos = {2, 6};
    expected.HomePos = {2, 7};
    expected.RivalPos = {9, 8};
    expected.RivalHomePos = {9, 9};
    expected.HasRival = true;
    EXPECT_EQ(state, expected);
    // Fixed cells catch x and y being swapped: 2 * 10 + 4 + 1 = 25 belongs at x = 4, y = 2, while
    // the swapped place is empty.
    EXPECT_EQ(state.Board[4][2], (TCell{TCellKind::ckTreasure, 25}));
    EXPECT_EQ(state.Board[8][0], (TCell{TCellKind::ckTreasure, 9}));
}

TEST(ReplyText, WritesTwoCharactersACellAndPositionsFromOne)
{
    Board board;
    board.at({0, 0}) = {CellKind::Treasure, 5};
    board.at({1, 0}) = {CellKind::Treasure, 30};
    board.at({2, 0}).kind = CellKind::Wall;
    board.playerHome = {3, 0};
    board.rivalHome = Position{4, 0};
    Game game(board, 12);

    // One digit is padded on the left, so 5 becomes " 5" and each row stays 20 characters wide.
    // The homes are "++" and "--". The player at x = 3, y = 0 is written as "4 1", the rival at x
    // = 4 as "5 1".
    EXPECT_EQ(gameReply(3, game), "3\n12\n"
                                  " 530XX++--..........\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "....................\n"
                                  "4 1 0 0\n"
                                  "5 1 0 0\n");
}

TEST(ReplyText, LeavesTheRivalLineOutWithoutARival)
{
    Board board = everyToken();
    // An empty rivalHome is what makes a game without a rival.
    board.rivalHome.reset();
    const Game game(board, 40);

    TGameState state;
    EXPECT_EQ(applyReply(state, text(gameReply(1, game))).outcome, ReplyOutcome::Normal);
    EXPECT_FALSE(state.HasRival);
    EXPECT_EQ(state.RivalPos, NoPoint);
    EXPECT_EQ(state.RivalHomePos, NoPoint);
    EXPECT_EQ(state.PlayerPos, (TPoint{2, 7}));
}

TEST(ReplyText, EndsTheGameWithTheValuesBroughtHome)
{
    // A 9 beside the player's home, a 4 beside the rival's.
    Board board;
    // Right and then Left takes the 9 and brings it home in exactly two moves. With a rival at (9,
    // 9), the 4 is taken home in the same two moves.
    board.playerHome = {0, 0};
    board.at({1, 0}) = {CellKind::Treasure, 9};
    board.at({8, 9}) = {CellKind::Treasure, 4};

    struct Case
    {
        const char *name;
        bool withRival;
        std::int32_t moves;
        std::string line;
    };
    // In the first case the only treasure is home just as the second move is spent, so both
    // reasons hold, and the moves are the one named. With 10 moves, 8 are left and the treasures
    // decide.
    const Case cases[] = {
        {"moves used up", false, 2, "Konec hry: došly tahy. Odneseno: 9."},
        {"treasures gone", false, 10, "Konec hry: žádný poklad nezbyl. Odneseno: 9."},
        {"moves used up with a rival", true, 2,
         "Konec hry: došly tahy. Odneseno: 9, soupeř odnesl: 4."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board played = board;
        if (c.withRival)
            played.rivalHome = Position{9, 9};
        else
            played.at({8, 9}) = {};
        Game game(played, c.moves);
        game.move(Direction::Right);
        game.move(Direction::Left);
        // The reply for a finished game is only asked for once the game has ended.
        ASSERT_NE(game.end(), GameEnd::None);
        EXPECT_EQ(gameOverReply(game), c.line + "\n");

        TGameState state;
        const ReplyResult result = applyReply(state, text(gameOverReply(game)));
        EXPECT_EQ(result.outcome, ReplyOutcome::GameOver);
        // The reader drops the line end, which is why the cases hold their lines without it.
        EXPECT_EQ(result.message, text(c.line));
    }
}

TEST(ReplyText, RefusesAMoveWithAReasonTheClientShows)
{
    // std::pair deduces const char * from each literal, so both entries have one type despite
    // their different lengths.
    for (const auto &[result, line] :
         {std::pair{MoveResult::OffBoard, "Chyba: tah mimo hrací plochu."},
          std::pair{MoveResult::IntoWall, "Chyba: v cestě je zeď."}}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(refusalReply(result), std::string(line) + "\n");
        TGameState state;
        const ReplyResult read = applyReply(state, text(refusalReply(result)));
        EXPECT_EQ(read.outcome, ReplyOutcome::Error);
        // The shown message keeps the "Chyba: " in front.
        EXPECT_EQ(read.message, QString::fromUtf8(line));
    }
}

} // namespace
