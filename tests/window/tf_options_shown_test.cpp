/*
 * Drives the options dialog the way a user does: through the main window's menu action and then
 * with key, mouse and close events sent to its window. The fixture's whileShown() carries the
 * tests: it queues the test's action, opens the dialog and returns once it is closed, so code
 * inside the lambda meets an open dialog and code after it the hidden one. The tests then compare
 * the fields, the focus, the beep count and the URLs that the fixture's server recorded. The
 * dialog and the server's list live through a whole test, so later showings build on earlier ones.
 */
#include "mainwindowfixture.h"
#include "support/printers.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Middle = u"6 6 0 0"_s; // the player at (5, 5)

// The dialog shown from the main window's menu, with the beeps counted and the working
// directory a fresh one, so that a written "config.ini" would show.
class OptionsShown : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old directory is remembered before the change, because TearDown() goes back to it.
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        options.SE_Port->setBeep([this] { ++beeps; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Runs before m_dir is destroyed, so the temporary directory is no longer the current one when
    // it is removed; some systems refuse to delete the current directory.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Chooses "Nastavení" and runs `action` while the dialog is shown. True when the dialog
    // was still open after it; the test then closes it.
    bool whileShown(const std::function<void()> &action)
    {
        // Stays false when the action closes the dialog itself, which is how the tests tell the
        // two endings apart.
        bool open = false;
        // Queued before the menu action is triggered, since trigger() comes back only after the
        // dialog has closed. The dialog's own event loop fires the timer, and the captured locals
        // are still alive then because this function is waiting in trigger().
        QTimer::singleShot(0, &options, [&] {
            // A transient window counts as active while its parent is: wait for the focus.
            if (QTest::qWaitFor(
                    [&] { return QApplication::focusWindow() == options.windowHandle(); }))
                action();
            else
                ADD_FAILURE() << "the dialog did not become active";
            // Read before done(0), which would otherwise make each action look as if it had closed
            // the dialog. The forced close also keeps trigger() from waiting forever.
            open = options.isVisible();
            if (open)
                options.done(0);
        });
        window.findChild<QAction *>(u"MI_Options"_s)->trigger();
        EXPECT_FALSE(options.isVisible());
        return open;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the window, not to a chosen widget, so Qt delivers it to whatever holds
        // the focus and handles Tab, Enter and Esc as it does for real input. Use it only while a
        // window has the focus.
        QTest::keyClick(QApplication::focusWindow(), key, modifiers);
    }

    void type(const QString &text)
    {
        // Works for Latin-1 text only: toLatin1() gives 0 for a character outside it.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWindow(), c.toLatin1());
    }

    void typeInto(QWidget *field, const QString &text)
    {
        // Ctrl+A selects the old content, so the first typed character replaces it. Setting the
        // focus also takes it away from the previous field, which matters for the port field, as
        // it clamps when it loses the focus.
        field->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }

    // What the title bar's close button and Alt+F4 both come to: the system asks the window
    // to close.
    void closeByTheSystem()
    {
        // Sent to the window handle, with no click or key, so the focus stays where it was.
        // sendEvent() delivers at once, which is why the event may live on the stack.
        QCloseEvent close;
        QCoreApplication::sendEvent(options.windowHandle(), &close);
    }

    QPushButton *okButton() const { return options.findChild<QPushButton *>(u"B_OK"_s); }

    QString focusName() const
    {
        // Empty when no widget has the focus, so a comparison fails instead of reading through a
        // null pointer.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    // The URL of a new game's request, as the fields stand now.
    QString nextRequest()
    {
        // Not a mere query: it starts a game on the fixture's server and so adds to the recorded
        // URLs.
        startGame(normalReply(7, 50, replyRows(), Middle));
        return server.urls().last();
    }

    bool configWritten() const { return QFile::exists(m_dir.filePath(u"config.ini"_s)); }

    int beeps = 0;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

TEST_F(OptionsShown, IsModalAndTheSameInstanceEveryTime)
{
    // Two showings are needed: a dialog created anew for each opening could not be the fixture's
    // `options` both times.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        EXPECT_TRUE(whileShown([&] {
            EXPECT_EQ(QApplication::activeModalWidget(), &options);
            EXPECT_TRUE(options.isModal());
            EXPECT_EQ(options.parentWidget(), &window);
        }));
    }
}

TEST_F(OptionsShown, TheMainWindowTakesNoMouseInputWhileTheDialogIsOpen)
{
    // A running game enables the button. Without it the click would do nothing anyway and the test
    // would prove nothing about the dialog.
    startGame(normalReply(7, 50, replyRows(), Middle));
    auto *up = control<QPushButton>("B_Up");
    ASSERT_TRUE(up->isEnabled());
    whileShown([&] {
        // The click enters through the main window's handle, where Qt holds back input for a
        // window blocked by a modal dialog. A click sent straight to the button would go round
        // that block.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          up->mapTo(&window, up->rect().center()));
    });
    // The one URL is the start of the game; a move would have added a second.
    EXPECT_EQ(server.urls().size(), 1);
}

TEST_F(OptionsShown, EachWayOfClosingOnlyHidesTheDialog)
{
    const struct
    {
        const char *name;
        std::function<void()> close;
        // Only a close with the focus still in the port field leaves 70000 unclamped.
        std::int32_t port = 65535;
    } ways[] = {
        {"a click on OK", [&] { QTest::mouseClick(okButton(), Qt::LeftButton); }},
        {"Space on OK",
         [&] {
             okButton()->setFocus();
             press(Qt::Key_Space);
         }},
        {"Enter on OK",
         [&] {
             okButton()->setFocus();
             press(Qt::Key_Return);
         }},
        {"Enter in the host field",
         [&] {
             options.E_hostname->setFocus();
             press(Qt::Key_Return);
         }},
        {"the keypad's Enter in the host field",
         [&] {
             options.E_hostname->setFocus();
             // The keypad's Enter is a key code of its own, Key_Enter, and not Key_Return, so it
             // needs its own case.
             press(Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"the title bar's close button or Alt+F4", [&] { closeByTheSystem(); }, 70000},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        const bool open = whileShown([&] {
            // The port is typed last, so every way of closing begins with the focus in the port
            // field and 70000 in it. Going to OK or to the host field leaves that field and clamps
            // the value to 65535.
            typeInto(options.E_hostname, u"novy.example"_s);
            typeInto(options.SE_Port, u"70000"_s);
            way.close();
        });
        EXPECT_FALSE(open);
        EXPECT_EQ(options.E_hostname->text(), u"novy.example"_s);
        EXPECT_EQ(options.SE_Port->value(), way.port);
        EXPECT_FALSE(configWritten());
    }
    // None of the ways presses Enter while the port field has the focus, the case that beeps.
    EXPECT_EQ(beeps, 0);
}

TEST_F(OptionsShown, EscClosesNothing)
{
    for (const char *name : {"E_hostname", "SE_Port", "B_OK"}) {
        SCOPED_TRACE(name);
        // Esc is tried from each control, since the focused widget gets the key first and could
        // treat it differently.
        EXPECT_TRUE(whileShown([&] {
            options.findChild<QWidget *>(QString::fromLatin1(name))->setFocus();
            press(Qt::Key_Escape);
        }));
    }
    EXPECT_EQ(options.E_hostname->text(), u"127.0.0.1"_s);
    EXPECT_EQ(options.SE_Port->text(), u"8080"_s);
    EXPECT_EQ(beeps, 0);
}

TEST_F(OptionsShown, EnterInThePortFieldBeepsThenOKClampsOnLeavingIt)
{
    // Kept apart from the result of whileShown(), which tells only how things stood at the end,
    // after the click on OK.
    bool openAfterEnter = false;
    const bool open = whileShown([&] {
        typeInto(options.SE_Port, u"0"_s);
        press(Qt::Key_Return);
        openAfterEnter = options.isVisible();
        // The click moves the focus to OK, so the 0 in the port field becomes 1 before the dialog
        // closes, and the next request goes to port 1.
        QTest::mouseClick(okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(open);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(options.SE_Port->text(), u"1"_s);
    EXPECT_EQ(nextRequest(), u"http://127.0.0.1:1/start"_s);
}

TEST_F(OptionsShown, A70000LeftInThePortFieldIsUsedAsTypedUntilTheFocusLeavesIt)
{
    // The close leaves the focus in the port field, so nothing clamps the text and the next URL
    // carries 70000. The second showing starts in that same field, and the Tab out of it brings
    // 65535.
    EXPECT_FALSE(whileShown([&] {
        typeInto(options.SE_Port, u"70000"_s);
        closeByTheSystem();
    }));
    EXPECT_EQ(options.SE_Port->text(), u"70000"_s);
    EXPECT_EQ(nextRequest(), u"http://127.0.0.1:70000/start"_s);
    whileShown([&] {
        // A failed ASSERT here leaves only the lambda; whileShown() still closes the dialog and
        // the test goes on.
        ASSERT_EQ(focusName(), u"SE_Port"_s);
        press(Qt::Key_Tab);
    });
    EXPECT_EQ(options.SE_Port->text(), u"65535"_s);
}

TEST_F(OptionsShown, EnterInAnEmptiedHostFieldClosesAndTheNextRequestIsBuiltWithIt)
{
    EXPECT_FALSE(whileShown([&] {
        ASSERT_EQ(focusName(), u"E_hostname"_s);
        // One Delete empties the field because its whole text is selected when the dialog is first
        // shown.
        press(Qt::Key_Delete);
        press(Qt::Key_Return);
    }));
    EXPECT_EQ(options.E_hostname->text(), u""_s);
    EXPECT_EQ(nextRequest(), u"http://:8080/start"_s);
}

TEST_F(OptionsShown, TheHostFieldIsSelectedAtFirstThenTheFocusReturnsWhereItWas)
{
    whileShown([&] {
        EXPECT_EQ(focusName(), u"E_hostname"_s);
        EXPECT_EQ(options.E_hostname->selectedText(), u"127.0.0.1"_s);
        // Leaves the focus in the port field. The second showing must find it there, then tabs on
        // to OK and closes with Space, so the third must start on OK.
        press(Qt::Key_Tab);
        closeByTheSystem();
    });
    whileShown([&] {
        EXPECT_EQ(focusName(), u"SE_Port"_s);
        press(Qt::Key_Tab);
        press(Qt::Key_Space);
    });
    whileShown([&] { EXPECT_EQ(focusName(), u"B_OK"_s); });
}

TEST_F(OptionsShown, TabAndShiftTabCycleThroughTheThreeControls)
{
    whileShown([&] {
        // Starts from the host field, so the third Tab shows the wrap from the last control to the
        // first. The way back starts there too, and its first step wraps the other way.
        for (const char *next : {"SE_Port", "B_OK", "E_hostname"}) {
            press(Qt::Key_Tab);
            EXPECT_EQ(focusName(), QString::fromLatin1(next));
        }
        for (const char *previous : {"B_OK", "SE_Port", "E_hostname"}) {
            // Shift+Tab reaches widgets as Key_Backtab, not as Key_Tab with Shift.
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(focusName(), QString::fromLatin1(previous));
        }
    });
}

TEST_F(OptionsShown, OpensCentredOnTheMainWindowAndNeverBeyondTheDesktopsLeftOrTopEdge)
{
    // The test runs on two screens (twoscreens.json), the other one left of and above the
    // main one.
    const QRect desktop = window.screen()->virtualGeometry();
    // With one screen, the desktop's edges and the screen's would be the same, and the last case
    // could not tell them apart.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QPoint mainScreen = QGuiApplication::primaryScreen()->geometry().topLeft();
    const struct
    {
        const char *name;
        QPoint mainWindow;
        bool heldLeft;
        bool heldTop;
        // Centred, it stands beyond the left and top edges of the main window's own screen,
        // which do not hold it.
        bool beyondItsScreen = false;
    } cases[] = {
        {"where it starts", {100, 80}, false, false},
        {"moved", {150, 120}, false, false},
        {"beyond the left edge", {desktop.left() - 300, 100}, true, false},
        {"beyond the top edge", {100, desktop.top() - 250}, false, true},
        {"beyond the right and bottom edges, which do not hold it",
         desktop.bottomRight() - QPoint(100, 100), false, false},
        {"beyond its screen's edges, where the other screen goes on", mainScreen - QPoint(250, 100),
         false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same dialog is shown again for each case, so its place must be worked out at each
        // opening and not just at the first.
        window.move(c.mainWindow);
        QRect frame;
        whileShown([&] { frame = options.frameGeometry(); });
        const QRect owner = window.frameGeometry();
        // Frames are compared, title bars and borders included. For example, an owner frame 800
        // wide at x = 100 and a dialog frame 300 wide give 100 + (800 - 300) / 2 = 350.
        const QPoint centre = owner.topLeft() + QPoint((owner.width() - frame.width()) / 2,
                                                       (owner.height() - frame.height()) / 2);
        // Checks the case itself before the dialog: if the window sizes changed so that a centred
        // dialog no longer crossed the named edge, the test would stop here instead of passing
        // without testing it.
        ASSERT_EQ(centre.x() < desktop.left(), c.heldLeft);
        ASSERT_EQ(centre.y() < desktop.top(), c.heldTop);
        if (c.beyondItsScreen) {
            const QRect screen = window.screen()->geometry();
            ASSERT_TRUE(centre.x() < screen.left() && centre.y() < screen.top());
        }
        EXPECT_EQ(frame.left(), c.heldLeft ? desktop.left() : centre.x());
        EXPECT_EQ(frame.top(), c.heldTop ? desktop.top() : centre.y());
    }
}

TEST_F(OptionsShown, AutomaticSteppingGoesOnWithTheHostAsHalfTyped)
{
    // A treasure to the player's right: the autopilot walks there.
    const ReplyRows rows = replyRows({{6, 5, u" 9"_s}, {0, 0, u"+"_s}});
    startGame(normalReply(7, 50, rows, Middle));
    // Clicks near the left end, on the box itself: a check box reacts only on its box and caption,
    // and the middle of a wide one can lie beyond both.
    QTest::mouseClick(control<QCheckBox>("CHB_AutoUI"), Qt::LeftButton, {}, QPoint(5, 8));
    ASSERT_TRUE(control<QCheckBox>("CHB_AutoUI")->isChecked());
    // Replies are queued before the requests that use them. This one answers the move sent by
    // hand, the next one the timer's step while the dialog is open. Both leave the player at (5,
    // 5), so the treasure is still to the right and the step is P.
    server.reply(normalReply(7, 49, rows, Middle));
    window.SendMove(TMove::nahoru);
    ASSERT_TRUE(window.T_UI->isActive());
    server.reply(normalReply(7, 48, rows, Middle));
    whileShown([&] {
        typeInto(options.E_hostname, u"hal"_s);
        QSignalSpy ticks(window.T_UI, &QTimer::timeout);
        EXPECT_TRUE(ticks.wait(2000));
    });
    EXPECT_EQ(server.urls().last(), u"http://hal:8080/tah?id=7&pohyb=P"_s);
}

TEST_F(OptionsShown, InKeyboardModeAnArrowInThePortFieldSendsItsMoveThenSteps)
{
    startGame(normalReply(7, 50, replyRows(), Middle));
    auto *keyboard = control<QCheckBox>("CHB_Keyboard");
    QTest::mouseClick(keyboard, Qt::LeftButton, {}, QPoint(5, keyboard->height() / 2));
    ASSERT_TRUE(keyboard->isChecked());
    int portWhenSent = 0;
    // Reads the port while a request is being made, which shows whether the move went out before
    // or after the arrow changed the field.
    server.duringRequests([&] { portWhenSent = options.SE_Port->value(); });
    server.reply(normalReply(7, 49, replyRows(), Middle));
    server.reply(normalReply(7, 48, replyRows(), Middle));
    whileShown([&] {
        options.SE_Port->setFocus();
        press(Qt::Key_Up);
        // Up sends its move with 8080 and only then steps to 8081; Down sends with 8081 and then
        // steps back to 8080.
        EXPECT_EQ(portWhenSent, 8080);
        EXPECT_EQ(options.SE_Port->text(), u"8081"_s);
        press(Qt::Key_Down);
        EXPECT_EQ(portWhenSent, 8081);
        EXPECT_EQ(options.SE_Port->text(), u"8080"_s);
    });
    // mid(1) skips the URL that started the game.
    EXPECT_EQ(server.urls().mid(1), (QStringList{u"http://127.0.0.1:8080/tah?id=7&pohyb=N"_s,
                                                 u"http://127.0.0.1:8081/tah?id=7&pohyb=D"_s}));
}
