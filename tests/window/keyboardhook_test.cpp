/*
 * Drives the main window with simulated keys and checks which of them become move requests to the
 * server. In keyboard mode during a running game an arrow sends a move unless the board's edge or
 * a wall blocks it; otherwise arrows only move the focus. Most tests queue a reply, press a key,
 * then compare the server's list of requested addresses or the focused control. The later tests
 * press keys in other windows, in a modal dialog, in a message box and in a menu, where nested
 * event loops make timers necessary.
 */
#include "mainwindowfixture.h"
#include "support/printers.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Middle = u"6 6 0 0"_s; // the player at (5, 5)

QString moveUrlWith(const QString &letter)
{
    // The id is fixed at 7, so this matches only moves of games that were started with that id.
    return u"http://127.0.0.1:8080/tah?id=7&pohyb="_s + letter;
}

} // namespace

// The window shown and active, before any game.
class KeyboardHookBeforeAnyGame : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        // press() sends its keys to the application's focus window, and there is none until a
        // window has become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void keyboardMode(bool on)
    {
        // A real click runs the same path as a user's. It toggles the box, so it is made only when
        // the state differs. The point near the left edge hits the check mark's area, whereas the
        // middle of a wide box may lie beyond its text and do nothing.
        QCheckBox *box = control<QCheckBox>("CHB_Keyboard");
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the window, not to a chosen widget, so the window passes it to whatever
        // has the focus.
        QTest::keyClick(QApplication::focusWindow(), key, modifiers);
    }

    // The moves sent since the start request.
    QStringList moves() const { return server.urls().mid(1); }

    QString focusName() const
    {
        // With no focused widget the result is empty, so a comparison fails instead of reading
        // through a null pointer.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
};

// A game running with the player in the middle.
class KeyboardHook : public KeyboardHookBeforeAnyGame
{
protected:
    void SetUp() override
    {
        KeyboardHookBeforeAnyGame::SetUp();
        // This sends the start request, the first address in the server's list, which moves()
        // leaves out.
        startGame(normalReply(7, 50, replyRows(), Middle));
    }
};

TEST_F(KeyboardHook, EachArrowSendsItsMoveWithShiftOrCtrlButNotWithAlt)
{
    keyboardMode(true);
    // The letters are L for left, P for right, D for down and N for up. Shift and Ctrl change
    // nothing, while Alt stops the move even together with Shift.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList sent;
    } cases[] = {
        {"left", Qt::Key_Left, Qt::NoModifier, {moveUrlWith(u"L"_s)}},
        {"right", Qt::Key_Right, Qt::NoModifier, {moveUrlWith(u"P"_s)}},
        {"down", Qt::Key_Down, Qt::NoModifier, {moveUrlWith(u"D"_s)}},
        {"up", Qt::Key_Up, Qt::NoModifier, {moveUrlWith(u"N"_s)}},
        {"shift", Qt::Key_Up, Qt::ShiftModifier, {moveUrlWith(u"N"_s)}},
        {"ctrl", Qt::Key_Left, Qt::ControlModifier, {moveUrlWith(u"L"_s)}},
        {"ctrl and shift",
         Qt::Key_Down,
         Qt::ControlModifier | Qt::ShiftModifier,
         {moveUrlWith(u"D"_s)}},
        {"alt", Qt::Key_Left, Qt::AltModifier, {}},
        {"alt and shift", Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, {}},
        {"another key", Qt::Key_A, Qt::NoModifier, {}},
        {"the keypad's arrow", Qt::Key_Right, Qt::KeypadModifier, {moveUrlWith(u"P"_s)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = server.urls().size();
        // One reply for each expected move, so that none is left over for a later case. The
        // replies keep the player in the middle, where all four directions stay open.
        for (qsizetype i = 0; i < c.sent.size(); ++i)
            server.reply(normalReply(7, 49, replyRows(), Middle));
        press(c.key, c.modifiers);
        EXPECT_EQ(server.urls().mid(before), c.sent);
    }
    // No box means that no key caused a request for which a reply was lacking.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(KeyboardHook, KeysSendNothingOutOfKeyboardModeOrOutsideARunningGame)
{
    const struct
    {
        const char *name;
        bool keyboard;
        QString reply;
    } cases[] = {
        {"keyboard mode off", false, normalReply(7, 50, replyRows(), Middle)},
        {"game id 0", true, normalReply(0, 50, replyRows(), Middle)},
        {"negative game id", true, normalReply(-2, 50, replyRows(), Middle)},
        {"after game over", true, u"Konec hry"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A game with id 7 runs first, and the case's reply then replaces it. This shows that a
        // game that was running no longer takes keys after an id of 0 or below, or after the end
        // of the game.
        startGame(normalReply(7, 50, replyRows(), Middle));
        startGame(c.reply);
        keyboardMode(c.keyboard);
        const qsizetype before = server.urls().size();
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            press(key);
        EXPECT_EQ(server.urls().size(), before);
    }
}

TEST_F(KeyboardHookBeforeAnyGame, KeysSendNothing)
{
    keyboardMode(true);
    // Without this, an empty list of requests could simply mean that keyboard mode was never
    // switched on.
    ASSERT_TRUE(control<QCheckBox>("CHB_Keyboard")->isChecked());
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        press(key);
    EXPECT_TRUE(server.urls().isEmpty());
}

TEST_F(KeyboardHook, TheBoardsEdgeAndWallsBlockKeysButNothingElseDoes)
{
    // Players and rivals in replies count from 1, the cells in replyRows from 0. The rival at "5
    // 6" is cell (4, 5), just left of the player at (5, 5), and does not block. In the last case
    // the player's column is -1, so a step right would land on the board, yet the key must send
    // nothing.
    const struct
    {
        const char *name;
        ReplyRows rows;
        QString player;
        std::optional<QString> rival;
        Qt::Key key;
        bool sends;
    } cases[] = {
        {"edge at the left", replyRows(), u"1 4 0 0"_s, {}, Qt::Key_Left, false},
        {"edge at the top", replyRows(), u"4 1 0 0"_s, {}, Qt::Key_Up, false},
        {"edge at the right", replyRows(), u"10 4 0 0"_s, {}, Qt::Key_Right, false},
        {"edge at the bottom", replyRows(), u"4 10 0 0"_s, {}, Qt::Key_Down, false},
        {"wall to the right", replyRows({{6, 5, u"X"_s}}), Middle, {}, Qt::Key_Right, false},
        {"treasure to the right", replyRows({{6, 5, u" 7"_s}}), Middle, {}, Qt::Key_Right, true},
        {"home below", replyRows({{5, 6, u"+"_s}}), Middle, {}, Qt::Key_Down, true},
        {"rival's home above", replyRows({{5, 4, u"-"_s}}), Middle, {}, Qt::Key_Up, true},
        {"rival to the left", replyRows(), Middle, u"5 6 0 0"_s, Qt::Key_Left, true},
        {"player off the board", replyRows(), u"0 6 0 0"_s, {}, Qt::Key_Right, false},
    };
    keyboardMode(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startGame(normalReply(7, 50, c.rows, c.player, c.rival));
        const qsizetype before = server.urls().size();
        // The reply repeats the same board, and it is queued only when a request is expected to
        // take it.
        if (c.sends)
            server.reply(normalReply(7, 49, c.rows, c.player, c.rival));
        press(c.key);
        EXPECT_EQ(server.urls().size(), before + (c.sends ? 1 : 0));
    }
}

TEST_F(KeyboardHook, KeysQueuedDuringARequestEachSendAgainstTheBoardTheRepliesLeft)
{
    keyboardMode(true);
    // The player at (6, 5) walks right towards a wall at (9, 5). Checked against the board of
    // the press, all three keys would send.
    const ReplyRows rows = replyRows({{9, 5, u"X"_s}});
    startGame(normalReply(7, 50, rows, u"7 6 0 0"_s));
    const qsizetype before = server.urls().size();
    // The first press moves the player from (6, 5) to (7, 5), and the first queued key moves it on
    // to (8, 5). The second queued key then faces the wall at (9, 5) and is dropped, so two
    // replies are enough for three keys.
    server.reply(normalReply(7, 49, rows, u"8 6 0 0"_s));
    server.reply(normalReply(7, 48, rows, u"9 6 0 0"_s));
    bool queued = false;
    // The callback runs during requests, and the flag limits it to the first. Otherwise the second
    // move would queue two more keys.
    server.duringRequests([&] {
        if (queued)
            return;
        queued = true;
        for (int i = 0; i < 2; ++i) {
            // The keys are posted, not sent, so they wait in the queue while the request is
            // running. The queue takes ownership of each event, which is why they are allocated
            // with new.
            QCoreApplication::postEvent(QApplication::focusWindow(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, {}));
        }
    });
    press(Qt::Key_Right);
    // Delivers the keys that are still waiting, so that the checks below see their full effect.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(server.urls().mid(before), (QStringList{moveUrlWith(u"P"_s), moveUrlWith(u"P"_s)}));
    EXPECT_EQ(window.gameState().PlayerPos, (TPoint{8, 5}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(KeyboardHook, AFailedKeyMoveReachesTheErrorBox)
{
    keyboardMode(true);
    server.fail(u"Spojení se serverem skončilo"_s);
    press(Qt::Key_Left);
    // The box's title is this test program's name, and the full stop is added to the server's
    // message on the way to the box.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0], (MessageBoxContent{QMessageBox::Critical, u"keyboardhook_test"_s,
                                                   u"Spojení se serverem skončilo."_s}));
}

TEST_F(KeyboardHook, ArrowsMoveTheFocusAmongTheSiblingsWithoutPressingOrToggling)
{
    // Out of keyboard mode the four buttons are enabled and the keys send nothing.
    control<QPushButton>("B_Up")->setFocus();
    const struct
    {
        Qt::Key key;
        const char *focus;
    } steps[] = {
        {Qt::Key_Right, "B_Right"},      {Qt::Key_Down, "B_Down"}, {Qt::Key_Down, "B_Left"},
        {Qt::Key_Right, "CHB_Keyboard"}, {Qt::Key_Down, "B_Up"},   {Qt::Key_Up, "CHB_Keyboard"},
        {Qt::Key_Left, "B_Left"},        {Qt::Key_Left, "B_Down"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.focus);
        press(step.key);
        EXPECT_EQ(focusName(), QString::fromLatin1(step.focus));
    }
    // The one request is the game's start from SetUp.
    EXPECT_EQ(server.urls().size(), 1);
    EXPECT_FALSE(control<QCheckBox>("CHB_Keyboard")->isChecked());
}

TEST_F(KeyboardHook, HiddenAndDisabledSiblingsAreSkipped)
{
    // In the corner (0, 0) "^" and "<" are disabled; in the autopilot's box only the step
    // button and automatic stepping can take the focus.
    startGame(normalReply(7, 50, replyRows(), u"1 1 0 0"_s));
    // Left from B_Right skips the disabled B_Up and wraps backward to CHB_Keyboard. Right from
    // B_Down skips B_Left and reaches the same box. With only two candidates in the autopilot's
    // box, either direction leads to the other one.
    const struct
    {
        const char *from;
        Qt::Key key;
        const char *to;
    } cases[] = {
        {"B_Right", Qt::Key_Left, "CHB_Keyboard"},  {"B_Down", Qt::Key_Right, "CHB_Keyboard"},
        {"CHB_Keyboard", Qt::Key_Right, "B_Right"}, {"B_UI_Step", Qt::Key_Right, "CHB_AutoUI"},
        {"CHB_AutoUI", Qt::Key_Right, "B_UI_Step"}, {"B_UI_Step", Qt::Key_Left, "CHB_AutoUI"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // Each case sets its own starting point, so unlike the chain of steps above these do not
        // depend on their order.
        control<QWidget>(c.from)->setFocus();
        press(c.key);
        EXPECT_EQ(focusName(), QString::fromLatin1(c.to));
    }
    EXPECT_FALSE(control<QCheckBox>("CHB_AutoUI")->isChecked());
}

TEST_F(KeyboardHook, InKeyboardModeTheFocusStaysOnTheKeyboardCheckBox)
{
    keyboardMode(true);
    // The focus is placed by hand so that the key has a known starting point. Down would move it
    // to B_Up outside keyboard mode, but here the key must be used up by the move.
    control<QCheckBox>("CHB_Keyboard")->setFocus();
    server.reply(normalReply(7, 49, replyRows(), Middle));
    press(Qt::Key_Down);
    EXPECT_EQ(focusName(), u"CHB_Keyboard"_s);
    EXPECT_TRUE(control<QCheckBox>("CHB_Keyboard")->isChecked());
    EXPECT_EQ(moves(), QStringList{moveUrlWith(u"D"_s)});
}

TEST_F(KeyboardHook, KeysInAnotherWindowOfTheApplicationSendAndStillReachThatWindow)
{
    keyboardMode(true);
    // The edit becomes this window's child and is destroyed with it at the end of the test.
    QWidget other;
    auto *edit = new QLineEdit(u"abc"_s, &other);
    (new QVBoxLayout(&other))->addWidget(edit);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    // The cursor starts after "abc". Left moves it to 2, which proves that the edit received the
    // key as well as the game.
    edit->setCursorPosition(3);
    server.reply(normalReply(7, 49, replyRows(), Middle));
    press(Qt::Key_Left);
    EXPECT_EQ(moves(), QStringList{moveUrlWith(u"L"_s)});
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(KeyboardHook, KeysInsideTheModalOptionsDialogSend)
{
    keyboardMode(true);
    server.reply(normalReply(7, 49, replyRows(), Middle));
    bool pressedInDialog = false;
    // The timer must be set before the action is triggered, because the modal dialog's own event
    // loop then keeps trigger() from returning. The timer fires inside that loop.
    QTimer::singleShot(0, &options, [&] {
        pressedInDialog = QApplication::activeModalWidget() == &options;
        QTest::keyClick(options.windowHandle(), Qt::Key_Up);
        // Ends the dialog's loop. Without it trigger() would not return and the test would hang.
        options.reject();
    });
    window.findChild<QAction *>(u"MI_Options"_s)->trigger();
    // Shows that the dialog really was the active modal window when the key was pressed.
    EXPECT_TRUE(pressedInDialog);
    EXPECT_EQ(moves(), QStringList{moveUrlWith(u"N"_s)});
}

TEST_F(KeyboardHook, KeysGivenToAMessageBoxOrAPopupMenuSendNothing)
{
    keyboardMode(true);
    QMenu menu(&window);
    menu.addAction(u"Položka"_s);
    // Each case pairs a call that blocks while its window is open with a way to find that window
    // from inside the nested event loop.
    const struct
    {
        const char *name;
        std::function<void()> open;
        std::function<QWidget *()> shown;
    } cases[] = {
        {"a message box",
         [&] {
             showMessageBox(&window, {QMessageBox::Information, u"Konec hry"_s, u"Konec"_s});
         },
         [] { return QApplication::activeModalWidget(); }},
        {"a popup menu", [&] { menu.exec(window.mapToGlobal(QPoint(20, 20))); },
         [] { return QApplication::activePopupWidget(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = server.urls().size();
        bool pressed = false;
        // Set before open() for the same reason as with the options dialog: it has to run while
        // open() is blocked.
        QTimer::singleShot(0, &window, [&] {
            QWidget *shown = c.shown();
            // If nothing was found, pressed stays false and the check after open() fails, so a
            // missing window cannot pass as a key that sent nothing.
            if (!shown)
                return;
            pressed = true;
            QTest::keyClick(shown->windowHandle(), Qt::Key_Left);
            // Closing the box or the menu lets open() return.
            shown->close();
        });
        c.open();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(server.urls().size(), before);
    }
}
