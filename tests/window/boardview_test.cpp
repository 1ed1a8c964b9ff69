/*
 * Checks what the board view in the main window shows after each kind of server reply. A test
 * hands a reply to the fixture's server, lets the window process it through startGame or SendMove,
 * then grabs the view and compares it with boardPicture of the window's current state or with an
 * earlier grab. Normal replies must change the picture, even when cut short, while errors and the
 * end of the game must leave it alone.
 */
#include "mainwindowfixture.h"
#include "support/printers.h"
#include "window/boardpicture.h"
#include "window/boardview.h"

#include <QEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the board view shows on the screen now.
QImage onScreen(BoardView *view)
{
    // QImage equality also compares the formats, so the grab is brought to a fixed one before it
    // meets the expected picture.
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the paint events that the watched widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false afterwards passes the event on, so the view still paints while it is
        // being counted.
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

bool allBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
        }
    }
    return true;
}

} // namespace

class BoardViewInWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        window.show();
        // A failed assertion in SetUp keeps the test body from running, so the tests can use view
        // without a null check.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view = window.findChild<BoardView *>(u"DXDraw1"_s);
        ASSERT_NE(view, nullptr);
    }

    // Computed from the state at the moment of the call, so call it after the reply has been
    // processed.
    QImage expectedPicture() const { return boardPicture(window.gameState()); }

    BoardView *view = nullptr;
};

TEST_F(BoardViewInWindow, IsBlackBeforeTheFirstNormalReply)
{
    EXPECT_TRUE(allBlack(onScreen(view)));
    startGame(u"Chyba: neni volna hra"_s);
    EXPECT_TRUE(allBlack(onScreen(view)));
}

TEST_F(BoardViewInWindow, ShowsTheBoardOfEachNormalReplyAndKeepsItForRepaints)
{
    startGame(normalReply(7, 50, replyRows({{0, 0, u"+"_s}, {3, 2, u"XX"_s}, {4, 4, u"15"_s}}),
                          u"2 1 0 0"_s, u"9 9 1 1"_s));
    EXPECT_EQ(onScreen(view), expectedPicture());
    // The "+" at (0, 0) is the home, so pixel (1, 1) is blue.
    EXPECT_EQ(onScreen(view).pixel(1, 1), qRgb(0, 0, 255));
    view->repaint();
    EXPECT_EQ(onScreen(view), expectedPicture());
    // The reply is set before the move, which takes it. Positions in replies count from 1: "3 1"
    // is cell (2, 0), whose fill is read at x = 2 * 20 + 1 = 41.
    server.reply(normalReply(7, 49, replyRows({{4, 4, u"15"_s}}), u"3 1 0 0"_s));
    window.SendMove(TMove::doprava);
    EXPECT_EQ(onScreen(view), expectedPicture());
    EXPECT_EQ(onScreen(view).pixel(41, 1), qRgb(0, 255, 0));
}

TEST_F(BoardViewInWindow, ANormalReplyPaintsTheBoardBeforeTheEventLoopRunsAgain)
{
    PaintCounter counter;
    view->installEventFilter(&counter);
    startGame(normalReply(7, 50, replyRows({{4, 4, u"15"_s}}), u"2 1 0 0"_s));
    // The count is read without running the event loop. A paint that was merely scheduled would
    // leave it at 0.
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(BoardViewInWindow, GameOverAndErrorRepliesDrawNothing)
{
    startGame(normalReply(7, 50, replyRows({{4, 4, u"15"_s}}), u"2 1 0 0"_s));
    const QImage shown = onScreen(view);
    server.reply(u"Chyba: spatny tah"_s);
    window.SendMove(TMove::doleva);
    EXPECT_EQ(onScreen(view), shown);
    server.reply(u"Konec hry"_s);
    window.SendMove(TMove::doleva);
    EXPECT_EQ(onScreen(view), shown);
}

TEST_F(BoardViewInWindow, AReplyThatStopsPartWayIsDrawnWithTheCellsItDidNotReachAsBefore)
{
    // Walls at (1, 0) and (2, 3): the short reply below overwrites the first and never reaches the
    // second.
    startGame(normalReply(7, 50, replyRows({{1, 0, u"X"_s}, {2, 3, u"X"_s}}), u"1 1 0 0"_s));
    // Row 0 turns cell 1 free; row 1 is cut short, so rows 2 and 3 keep their cells.
    server.reply(u"7\r\n49\r\n. . . . . . . . . . \r\n. ."_s);
    window.SendMove(TMove::doprava);
    const QImage picture = onScreen(view);
    EXPECT_EQ(picture, expectedPicture());
    // Pixel (21, 1) belongs to cell (1, 0), now free, and (41, 61) to cell (2, 3), still a wall.
    EXPECT_EQ(picture.pixel(21, 1), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(41, 61), qRgb(255, 0, 0));
    // HomePos was reset before the board was read: no blue cell.
    EXPECT_EQ(window.gameState().HomePos, NoPoint);
}
