/*
 * Renders hand-built game states with boardPicture and checks the resulting pixels. Each cell is a
 * 20 x 20 square, so cell (x, y) begins at pixel (20x, 20y), and the helpers sample squares by
 * that rule. The tests start from a state with no positions on the board and add only what they
 * examine: the outline, the order in which the colours win, positions off the board, and where a
 * treasure's number is drawn. The last one also fixes the order in which neighbouring squares are
 * painted.
 */
#include "support/boardtext.h"
#include "support/printers.h"
#include "window/boardpicture.h"

#include <QColor>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// qRgb sets the alpha to 255, so an equality check against a picture's pixel also needs that pixel
// to be opaque.
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Green = qRgb(0, 128, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Black = qRgb(0, 0, 0);

// A state whose positions all lie off the board, so that only the cells' kinds colour them.
TGameState plainState(TBoard board = {})
{
    TGameState state;
    state.Board = board;
    state.PlayerPos = NoPoint;
    state.HomePos = NoPoint;
    state.RivalPos = NoPoint;
    state.RivalHomePos = NoPoint;
    return state;
}

// The inner corner of the square, which no number reaches.
QRgb fillOf(const QImage &picture, TPoint cell)
{
    // Cell (4, 6) is read at pixel (81, 121). The offset of 1 steps over the black outline, and
    // numbers begin about 5 pixels in, so this pixel shows the fill even on a numbered square.
    return picture.pixel(cell.X * 20 + 1, cell.Y * 20 + 1);
}

// The pixels of the square's 18 x 18 inside that differ from the fill, where its number is.
int markedPixels(const QImage &picture, TPoint cell)
{
    // The fill is taken from the picture itself, so the count works for any cell colour. Offsets 0
    // and 19 are left out because the outline would otherwise be counted as a number.
    const QRgb fill = fillOf(picture, cell);
    int marked = 0;
    for (int y = 1; y < 19; ++y) {
        for (int x = 1; x < 19; ++x)
            marked += picture.pixel(cell.X * 20 + x, cell.Y * 20 + y) != fill ? 1 : 0;
    }
    return marked;
}

bool anyCellHas(const QImage &picture, QRgb colour)
{
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            if (fillOf(picture, {x, y}) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(BoardPicture, IsTwoHundredPixelsSquare)
{
    const QImage picture = boardPicture(plainState());
    EXPECT_EQ(picture.size(), QSize(200, 200));
}

TEST(BoardPicture, EverySquareHasAOnePixelBlackOutlineAroundItsFill)
{
    // Three kinds of cell are on this board: walls at (0, 0) and (1, 1), a treasure at (2, 0), and
    // free cells elsewhere. The outline is thus checked around different fills and around a
    // number.
    const QImage picture = boardPicture(plainState(boardFromRows({"X . 3", ". X"})));
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
            const int left = x * 20;
            const int top = y * 20;
            // Each square has its own outline at offsets 0 and 19, so two neighbours put two black
            // lines side by side, for example at x = 19 and x = 20.
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(picture.pixel(left + i, top), Black);
                ASSERT_EQ(picture.pixel(left + i, top + 19), Black);
                ASSERT_EQ(picture.pixel(left, top + i), Black);
                ASSERT_EQ(picture.pixel(left + 19, top + i), Black);
            }
            const QRgb fill = picture.pixel(left + 1, top + 1);
            EXPECT_NE(fill, Black);
            // With (1, 1) these are the four inner corners. The middle is not compared, since a
            // treasure's number changes pixels there.
            for (const QPoint corner : {QPoint(18, 1), QPoint(1, 18), QPoint(18, 18)})
                EXPECT_EQ(picture.pixel(left + corner.x(), top + corner.y()), fill);
        }
    }
}

TEST(BoardPicture, EachCellTakesTheColourOfTheFirstConditionThatApplies)
{
    // The expected order is player, home, rival, and only then the cell's own kind. The cases with
    // two conditions on one cell settle it: rival and home at (2, 2) give Blue, player and home
    // give Lime. Board is indexed [x][y], so Board[5][1] is the cell that PlayerPos {5, 1} names.
    const struct
    {
        const char *name;
        std::function<void(TGameState &)> setUp;
        TPoint cell;
        QRgb colour;
    } cases[] = {
        {"free cell", [](TGameState &) {}, {4, 4}, White},
        {"wall", [](TGameState &s) { s.Board[4][4].Kind = TCellKind::ckWall; }, {4, 4}, Red},
        {"treasure",
         [](TGameState &s) {
             s.Board[4][4] = {TCellKind::ckTreasure, 9};
         },
         {4, 4},
         Yellow},
        {"player",
         [](TGameState &s) {
             s.PlayerPos = {3, 7};
         },
         {3, 7},
         Lime},
        {"home",
         [](TGameState &s) {
             s.HomePos = {0, 9};
         },
         {0, 9},
         Blue},
        {"rival",
         [](TGameState &s) {
             s.RivalPos = {9, 0};
         },
         {9, 0},
         Green},
        {"player on the home",
         [](TGameState &s) {
             s.PlayerPos = s.HomePos = {2, 2};
         },
         {2, 2},
         Lime},
        {"rival on the player",
         [](TGameState &s) {
             s.PlayerPos = s.RivalPos = {2, 2};
         },
         {2, 2},
         Lime},
        {"rival on the home",
         [](TGameState &s) {
             s.RivalPos = s.HomePos = {2, 2};
         },
         {2, 2},
         Blue},
        {"player on a wall",
         [](TGameState &s) {
             s.Board[5][1].Kind = TCellKind::ckWall;
             s.PlayerPos = {5, 1};
         },
         {5, 1},
         Lime},
        {"rival's home is a free cell",
         [](TGameState &s) {
             s.RivalHomePos = {6, 6};
         },
         {6, 6},
         White},
        {"treasure under the rival",
         [](TGameState &s) {
             s.Board[8][8] = {TCellKind::ckTreasure, 4};
             s.RivalPos = {8, 8};
         },
         {8, 8},
         Green},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case keeps one case's positions and cells from colouring the
        // next.
        TGameState state = plainState();
        c.setUp(state);
        EXPECT_EQ(fillOf(boardPicture(state), c.cell), c.colour);
    }
}

TEST(BoardPicture, PositionsOffTheBoardColourNoCell)
{
    TGameState state = plainState(boardFromRows({". X 5"}));
    state.PlayerPos = {-1, 3};
    state.HomePos = {10, 0};
    // The largest and the smallest int. Multiplying either by 20 overflows, so a position has to
    // be compared with cells before it is turned into pixels. The smallest is written as a
    // subtraction because 2147483648 does not fit an int literal.
    state.RivalPos = {2147483647, -2147483647 - 1};
    const QImage picture = boardPicture(state);
    EXPECT_FALSE(anyCellHas(picture, Lime));
    EXPECT_FALSE(anyCellHas(picture, Blue));
    EXPECT_FALSE(anyCellHas(picture, Green));
    // The wall at (1, 0) is still red, so the stray positions did not keep the board from being
    // drawn.
    EXPECT_EQ(fillOf(picture, {1, 0}), Red);
}

TEST(BoardPicture, TreasuresShowTheirValueOnTheirFillWhateverColourTheyGet)
{
    TGameState state = plainState(boardFromRows({"7 -5 . 12", ". 0"}));
    state.Board[3][0].Value = 12;
    // The player stands on the 7 at (0, 0) and the rival on the -5 at (1, 0), so both numbers must
    // appear on a fill other than yellow.
    state.PlayerPos = {0, 0};
    state.RivalPos = {1, 0};
    // A free cell that held a treasure keeps the value but shows no number.
    state.Board[2][0].Value = 8;
    const QImage picture = boardPicture(state);
    const struct
    {
        const char *name;
        TPoint cell;
        QRgb fill;
        bool numbered;
    } cases[] = {
        {"under the player", {0, 0}, Lime, true},
        {"under the rival, negative", {1, 0}, Green, true},
        {"a free cell keeps no number", {2, 0}, White, false},
        {"two digits", {3, 0}, Yellow, true},
        {"zero", {1, 1}, Yellow, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fillOf(picture, c.cell), c.fill);
        // Only the presence of differing pixels is compared, so the digits' exact shapes, which
        // depend on the font, do not matter.
        EXPECT_EQ(markedPixels(picture, c.cell) > 0, c.numbered);
    }
}

TEST(BoardPicture, ANumberStartsFivePixelsIntoItsSquareOnAnOpaqueFill)
{
    TGameState state = plainState();
    state.Board[4][6] = {TCellKind::ckTreasure, 88};
    const QImage picture = boardPicture(state);
    const QRgb fill = fillOf(picture, {4, 6});
    // 20 lies beyond the scanned offsets 1 to 18. If no pixel differed from the fill, both would
    // stay 20 and the upper bounds below would fail.
    int leftmost = 20;
    int topmost = 20;
    for (int y = 1; y < 19; ++y) {
        for (int x = 1; x < 19; ++x) {
            // Cell (4, 6) begins at (80, 120), so x and y here are offsets within the square.
            const QRgb pixel = picture.pixel(80 + x, 120 + y);
            if (pixel != fill) {
                leftmost = std::min(leftmost, x);
                topmost = std::min(topmost, y);
                // Black text on the fill colour, antialiased in between.
                EXPECT_LE(qRed(pixel), qRed(fill));
            }
        }
    }
    // The lower bounds hold the text to its start at offset 5. The upper bounds leave room for the
    // blank space that a font may have to the left of and above its digits.
    EXPECT_GE(leftmost, 5);
    EXPECT_LE(leftmost, 7);
    EXPECT_GE(topmost, 5);
    EXPECT_LE(topmost, 10);
}

TEST(BoardPicture, AWideNumbersFillCrossesItsRightOutlineAndTheNextSquareCoversTheRest)
{
    TGameState state = plainState();
    // The smallest int has eleven characters, the longest text an int can give, and it cannot fit
    // in the 15 pixels from offset 5 to the square's end.
    state.Board[4][4] = {TCellKind::ckTreasure, -2147483647 - 1};
    const QImage picture = boardPicture(state);
    int filledOnTheOutline = 0;
    // x = 99 is the right outline of cell (4, 4). Yellow there comes from the text's opaque
    // background, painted after the outline.
    for (int y = 81; y < 99; ++y)
        filledOnTheOutline += picture.pixel(99, y) == Yellow ? 1 : 0;
    EXPECT_GT(filledOnTheOutline, 0);
    // x = 100 is the left outline of cell (5, 4). It can be black and the cell unmarked only if
    // that square is painted after the one to its left, so reversing the drawing order would break
    // this.
    for (int y = 80; y < 100; ++y)
        ASSERT_EQ(picture.pixel(100, y), Black) << y;
    EXPECT_EQ(markedPixels(picture, {5, 4}), 0);
    EXPECT_EQ(fillOf(picture, {5, 4}), White);
}
