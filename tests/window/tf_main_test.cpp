/*
 * Drives the main window through games played against a scripted server and checks what it shows,
 * sends and keeps. A test queues a reply or a failure first and then starts the request by
 * startGame, SendMove, a button or the menu. Afterwards it compares the game state, the controls,
 * the requested URLs, the step timer and the recorded message boxes. Normal replies, game over,
 * error replies and failed requests each have their own rules for what may change. The closing
 * tests run in a temporary folder, because closing writes a settings file.
 */
#include "mainwindowfixture.h"
#include "support/printers.h"
#include "window/boardpicture.h"
#include "window/boardview.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using TF_MainTest = MainWindowFixture;

// The enabled states of six controls as one value, so that a test compares them in a single check
// and a failure prints them all. The tests fill it by position, so the order up, left, down,
// right, step, auto must not change.
struct ControlStates
{
    bool up;
    bool left;
    bool down;
    bool right;
    bool step;
    bool autoUi;

    friend bool operator==(const ControlStates &, const ControlStates &) = default;
    friend std::ostream &operator<<(std::ostream &os, const ControlStates &s)
    {
        return os << "up " << s.up << ", left " << s.left << ", down " << s.down << ", right "
                  << s.right << ", step " << s.step << ", auto " << s.autoUi;
    }
};

// The first two numbers count from one, which makes 6 6 the cell (5, 5). The third is shown in
// L_Nese and the fourth in L_Odneseno.
const QString Middle = u"6 6 0 0"_s; // the player at (5, 5)

} // namespace

class TF_MainControls : public MainWindowFixture
{
protected:
    // The values go in by position, so the lookups have to follow the field order of
    // ControlStates, with left before down and right last.
    ControlStates states()
    {
        return {control<QPushButton>("B_Up")->isEnabled(),
                control<QPushButton>("B_Left")->isEnabled(),
                control<QPushButton>("B_Down")->isEnabled(),
                control<QPushButton>("B_Right")->isEnabled(),
                control<QPushButton>("B_UI_Step")->isEnabled(),
                control<QCheckBox>("CHB_AutoUI")->isEnabled()};
    }

    // Sends a real mouse click, five pixels from the left edge at half height, so the box toggles
    // the way it does for a user.
    void clickKeyboardBox()
    {
        QCheckBox *box = control<QCheckBox>("CHB_Keyboard");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }
};

TEST_F(TF_MainControls, MoveButtonsFollowTheBoardTheGameAndKeyboardMode)
{
    const struct
    {
        const char *name;
        // Zero and negative ids switch off all six controls, while 7 stands for a running game.
        std::int32_t gameId;
        // Patches are x, y and text counted from zero: {6, 5, X} is the cell to the right of
        // Middle, {5, 4, ...} the one above it and {4, 5, ...} the one to its left. Of the patches
        // used here only X blocks a move.
        ReplyRows rows;
        // A player off the board loses the four move buttons but keeps step and auto. "11 5" is
        // cell (10, 4), one column past the last index 9; left stays disabled although (9, 4) is a
        // free cell. The limits of a 32-bit integer give the same result.
        QString player;
        // Without a value the reply is built with no rival given. The one case that sets it puts
        // the rival at (5, 6), directly below the player, and down stays enabled.
        std::optional<QString> rival;
        bool keyboard;
        ControlStates expected;
    } cases[] = {
        {"free cells around",
         7,
         replyRows(),
         Middle,
         {},
         false,
         {true, true, true, true, true, true}},
        {"corner (0, 0)",
         7,
         replyRows(),
         u"1 1 0 0"_s,
         {},
         false,
         {false, false, true, true, true, true}},
        {"corner (9, 9)",
         7,
         replyRows(),
         u"10 10 0 0"_s,
         {},
         false,
         {true, true, false, false, true, true}},
        {"a wall to the right",
         7,
         replyRows({{6, 5, u"X"_s}}),
         Middle,
         {},
         false,
         {true, true, true, false, true, true}},
        {"walls above and to the left",
         7,
         replyRows({{5, 4, u"XX"_s}, {4, 5, u"X"_s}}),
         Middle,
         {},
         false,
         {false, false, true, true, true, true}},
        {"a treasure, the home, the rival's home and the rival beside",
         7,
         replyRows({{6, 5, u" 9"_s}, {4, 5, u"+"_s}, {5, 4, u"-"_s}}),
         Middle,
         u"6 7 0 0"_s,
         false,
         {true, true, true, true, true, true}},
        {"keyboard mode",
         7,
         replyRows(),
         Middle,
         {},
         true,
         {false, false, false, false, true, true}},
        {"game id 0",
         0,
         replyRows(),
         Middle,
         {},
         false,
         {false, false, false, false, false, false}},
        {"negative game id",
         -4,
         replyRows(),
         Middle,
         {},
         false,
         {false, false, false, false, false, false}},
        {"player off the board",
         7,
         replyRows(),
         u"0 0 0 0"_s,
         {},
         false,
         {false, false, false, false, true, true}},
        {"player far off the board",
         7,
         replyRows(),
         u"-2147483648 2147483647 0 0"_s,
         {},
         false,
         {false, false, false, false, true, true}},
        {"player on the column beyond the edge",
         7,
         replyRows(),
         u"11 5 0 0"_s,
         {},
         false,
         {false, false, false, false, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window, so the box keeps its state from the case before and is
        // clicked only when it differs. This comes before startGame so that the reply is handled
        // in the wanted mode.
        if (control<QCheckBox>("CHB_Keyboard")->isChecked() != c.keyboard)
            clickKeyboardBox();
        startGame(normalReply(c.gameId, 50, c.rows, c.player, c.rival));
        EXPECT_EQ(states(), c.expected);
    }
    // Ids of zero or less and players off the board are still normal replies, which open no
    // message box.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TF_MainControls, TogglingKeyboardModeAppliesTheRulesAtOnce)
{
    startGame(normalReply(7, 50, replyRows({{6, 5, u"X"_s}}), Middle));
    clickKeyboardBox();
    EXPECT_TRUE(control<QCheckBox>("CHB_Keyboard")->isChecked());
    EXPECT_EQ(states(), (ControlStates{false, false, false, false, true, true}));
    clickKeyboardBox();
    // Right stays disabled after the mode is switched off, because of the wall at (6, 5): the
    // rules are worked out again, not all buttons enabled.
    EXPECT_EQ(states(), (ControlStates{true, true, true, false, true, true}));
    // The one request is the start; toggling the box asks the server nothing.
    EXPECT_EQ(server.urls().size(), 1);
}

TEST_F(TF_MainControls, ACheckBoxTogglesOnAClickAtItsCornersAndEdges)
{
    // CHB_AutoUI is disabled until a game runs, and a disabled box ignores clicks.
    startGame(normalReply(7, 50, replyRows(), Middle));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"CHB_Keyboard", "CHB_AutoUI"}) {
        SCOPED_TRACE(name);
        QCheckBox *box = control<QCheckBox>(name);
        const QRect whole = box->rect();
        // Screen readers report the clickable area as the control's.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->rect(), QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
        // QRect's right and bottom are the last pixels inside it: in a box of 152 by 17 the bottom
        // right point is (151, 16).
        for (const QPoint point : {whole.topLeft(), whole.topRight(), whole.bottomLeft(),
                                   whole.bottomRight(), QPoint(whole.center().x(), whole.bottom()),
                                   QPoint(whole.right(), whole.center().y())}) {
            SCOPED_TRACE(testing::Message() << point.x() << ", " << point.y());
            // Each click is compared with the state just before it. Six clicks are an even number,
            // so a box that passes ends as it began.
            const bool before = box->isChecked();
            QTest::mouseClick(box, Qt::LeftButton, {}, point);
            EXPECT_NE(box->isChecked(), before);
        }
    }
}

TEST_F(TF_MainControls, BeforeAnyGameKeyboardModeChangesNothing)
{
    clickKeyboardBox();
    // Without a game the move buttons are disabled in either mode, and so are step and auto.
    EXPECT_EQ(states(), (ControlStates{false, false, false, false, false, false}));
    EXPECT_TRUE(server.urls().isEmpty());
}

TEST_F(TF_MainControls, GameOverDisablesEverythingAndUnchecksAutomaticStepping)
{
    startGame(normalReply(7, 50, replyRows(), Middle));
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    // Stops the timer, so no automatic step is pending when the move below is sent.
    window.T_UI->stop();
    // A reply that begins with "Konec hry" ends the game, and one that begins with "Chyba" is an
    // error.
    server.reply(u"Konec hry, skore 12"_s);
    window.SendMove(TMove::doleva);
    EXPECT_EQ(states(), (ControlStates{false, false, false, false, false, false}));
    EXPECT_FALSE(control<QCheckBox>("CHB_AutoUI")->isChecked());
}

TEST_F(TF_MainControls, GameIdZeroLeavesAutomaticSteppingChecked)
{
    // The box is still disabled here, but setChecked works regardless of that.
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    startGame(normalReply(0, 50, replyRows(), Middle));
    // Id 0 disables the box as a game over does, yet leaves its tick; only the game over reply
    // takes the tick away.
    EXPECT_TRUE(control<QCheckBox>("CHB_AutoUI")->isChecked());
}

TEST_F(TF_MainTest, ANewWindowHoldsTheZeroedStateWithGameIdZeroAndAnIdleAutopilot)
{
    // Positions (0, 0), not (-1, -1); the board all free cells.
    EXPECT_EQ(window.gameState(), TGameState{});
    // The first phase is choosing a target, with neither a path nor a plan stored.
    EXPECT_EQ(window.AutopilotPhase, TAutopilotPhase::apChooseTarget);
    EXPECT_FALSE(window.CurrentPath.has_value());
    EXPECT_FALSE(window.Plan.has_value());
}

TEST_F(TF_MainTest, EachButtonSendsItsMove)
{
    startGame(normalReply(7, 50, replyRows(), Middle));
    const struct
    {
        const char *button;
        QString letter;
    } cases[] = {{"B_Up", u"N"_s}, {"B_Left", u"L"_s}, {"B_Down", u"D"_s}, {"B_Right", u"P"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Each reply puts the player back on Middle with free cells around, so the next button in
        // the table is enabled when it is clicked.
        server.reply(normalReply(7, 49, replyRows(), Middle));
        QTest::mouseClick(control<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(server.urls().last(), u"http://127.0.0.1:8080/tah?id=7&pohyb="_s + c.letter);
    }
    // One start and four moves.
    EXPECT_EQ(server.urls().size(), 5);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TF_MainTest, EveryRequestUsesANewTransportAndTheFieldsAsTheyStandThen)
{
    // SendMove works with a negative id as well. It is called directly here because the move
    // buttons are disabled for such an id.
    startGame(normalReply(-3, 50, replyRows(), Middle));
    server.reply(normalReply(-3, 49, replyRows(), Middle));
    window.SendMove(TMove::doprava);
    // Changed between two requests: the next URL has to take host and port from the dialog at that
    // moment, not from the start of the game.
    options.E_hostname->setText(u"server.example"_s);
    options.SE_Port->setValue(99);
    // The id 7 arrives only with this reply, so the request it answers still carries -3.
    server.reply(normalReply(7, 49, replyRows(), Middle));
    window.SendMove(TMove::nahoru);
    EXPECT_EQ(server.urls(), (QStringList{u"http://127.0.0.1:8080/start"_s,
                                          u"http://127.0.0.1:8080/tah?id=-3&pohyb=P"_s,
                                          u"http://server.example:99/tah?id=-3&pohyb=N"_s}));
    // Three requests made three transports, and each was destroyed by the time its request was
    // over.
    EXPECT_EQ(server.transportsMade(), 3);
    EXPECT_EQ(server.transportsAlive(), 0);
}

TEST_F(TF_MainTest, CountersShowTheDecimalValuesAndKeepTheirRightEdge)
{
    for (const char *name : {"L_Nese", "L_Odneseno", "L_tahu_celkem", "L_Tahu_zbyva"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(control<QLabel>(name)->text(), u"-"_s);
    }
    // The moves left and the numbers carried and delivered are signed; the smallest 32-bit value
    // has to appear in full.
    startGame(normalReply(7, -2147483648, replyRows(), u"6 6 -15 123456789"_s));
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {{"L_Nese", u"-15"_s},
                 {"L_Odneseno", u"123456789"_s},
                 {"L_tahu_celkem", u"-2147483648"_s},
                 {"L_Tahu_zbyva", u"-2147483648"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QLabel *label = control<QLabel>(c.name);
        EXPECT_EQ(label->text(), c.text);
        // The edge has to stay where the "-" had it, so a wider text such as -2147483648 pushes x
        // to the left.
        EXPECT_EQ(label->x() + label->width(), 178);
        EXPECT_EQ(label->width(), label->sizeHint().width());
    }
}

TEST_F(TF_MainTest, OnlyAStartWritesTheTotalMovesWhateverItsReply)
{
    const auto total = [&] { return control<QLabel>("L_tahu_celkem")->text(); };
    const auto left = [&] { return control<QLabel>("L_Tahu_zbyva")->text(); };
    startGame(u"Chyba: server je plny"_s);
    // A start writes the total from the moves left in the game state. After an error reply that is
    // still the 0 of a new window, while the label for the moves left keeps its "-".
    EXPECT_EQ(total(), u"0"_s);
    EXPECT_EQ(left(), u"-"_s);

    startGame(normalReply(7, 50, replyRows(), Middle));
    server.reply(normalReply(7, 49, replyRows(), Middle));
    window.SendMove(TMove::dolu);
    // The move brings the moves left down to 49 but does not touch the total.
    EXPECT_EQ(total(), u"50"_s);
    EXPECT_EQ(left(), u"49"_s);

    startGame(u"Konec hry"_s);
    // A game over reply carries no new count, so the total takes the 49 left by the last move. The
    // empty reply below gives 49 again.
    EXPECT_EQ(total(), u"49"_s);
    startGame(u""_s);
    EXPECT_EQ(total(), u"49"_s);
}

TEST_F(TF_MainTest, GameOverShowsLineZeroThenEndsTheGameWithoutRedrawing)
{
    startGame(normalReply(7, 50, replyRows(), Middle));
    const QImage pictureBefore = window.findChild<BoardView *>(u"DXDraw1"_s)->picture();
    const TGameState before = window.gameState();
    std::int32_t gameIdWhileShown = 0;
    // Runs while the box is up, which shows the order: the id is still 7 there and becomes -1 only
    // after the box.
    boxes.whenShown = [&](const MessageBoxContent &) {
        gameIdWhileShown = window.gameState().GameId;
    };
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    // Line zero ends at the first line break. The single quotes and the blank before the break
    // belong to the text and are shown.
    server.reply(u"Konec hry: 'odneseno 12' \r\n5\r\n"_s);
    window.SendMove(TMove::dolu);

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0], (MessageBoxContent{QMessageBox::Information, u"Konec hry"_s,
                                                   u"Konec hry: 'odneseno 12' "_s}));
    EXPECT_EQ(gameIdWhileShown, 7);
    // The id is the one field allowed to differ; position, counters and board stay as they were.
    TGameState expected = before;
    expected.GameId = -1;
    EXPECT_EQ(window.gameState(), expected);
    EXPECT_EQ(window.findChild<BoardView *>(u"DXDraw1"_s)->picture(), pictureBefore);
    EXPECT_FALSE(window.T_UI->isActive());
    EXPECT_EQ(server.transportsAlive(), 0);
}

TEST_F(TF_MainTest, AnErrorReplyShowsLineZeroAndChangesNothing)
{
    startGame(normalReply(7, 50, replyRows(), u"3 4 5 6"_s));
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    // Stopped first, so that the last check shows the error reply does not start the timer
    // although the box is ticked.
    window.T_UI->stop();
    const TGameState before = window.gameState();
    // Double quotes hold a line together: the break after "mimo" is part of line zero, which ends
    // at the break after "nelze".
    server.reply(u"Chyba: tah \"mimo\r\nhraci plochu\" nelze\r\n12\r\n"_s);
    window.SendMove(TMove::doleva);

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0],
              (MessageBoxContent{QMessageBox::Warning, u"Chyba"_s,
                                 u"Chyba: tah \"mimo\r\nhraci plochu\" nelze"_s}));
    EXPECT_EQ(window.gameState(), before);
    EXPECT_EQ(control<QLabel>("L_Nese")->text(), u"5"_s);
    EXPECT_TRUE(control<QPushButton>("B_Left")->isEnabled());
    // Unlike a game over, an error leaves the tick and the move buttons alone.
    EXPECT_TRUE(control<QCheckBox>("CHB_AutoUI")->isChecked());
    EXPECT_FALSE(window.T_UI->isActive());
}

TEST_F(TF_MainTest, ANormalReplyArmsTheStepTimerOnlyWhenAutomaticSteppingIsTicked)
{
    startGame(normalReply(7, 50, replyRows(), Middle));
    // Without the tick a normal reply leaves the timer idle.
    EXPECT_FALSE(window.T_UI->isActive());
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    // A reply that stops part way counts as normal.
    server.reply(u"7\r\n49\r\n. . ."_s);
    window.SendMove(TMove::dolu);
    EXPECT_TRUE(window.T_UI->isActive());
}

TEST_F(TF_MainTest, AnArmedTimerKeepsItsRunningInterval)
{
    startGame(normalReply(7, 50, replyRows(), Middle));
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    // Begins a full interval of 50 ms at a known moment.
    window.T_UI->start();
    // No events are processed meanwhile, so the timer cannot fire.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    server.reply(normalReply(7, 49, replyRows(), Middle));
    window.SendMove(TMove::dolu);
    EXPECT_TRUE(window.T_UI->isActive());
    // Restarted, it would have close to 50 ms left; coarse timers round by a few.
    EXPECT_LE(window.T_UI->remainingTime(), 30);
}

TEST_F(TF_MainTest, AFailedRequestReachesTheErrorBoxAndChangesNothing)
{
    startGame(normalReply(7, 50, replyRows(), u"3 4 5 6"_s));
    control<QCheckBox>("CHB_AutoUI")->setChecked(true);
    window.T_UI->stop();
    const TGameState before = window.gameState();
    const QImage pictureBefore = window.findChild<BoardView *>(u"DXDraw1"_s)->picture();
    // Two failures are tried by two routes, a move button here and the menu's new game below.
    server.fail(u"HTTP/1.1 503 Service Unavailable"_s);
    QTest::mouseClick(control<QPushButton>("B_Up"), Qt::LeftButton);
    server.fail(u"Nelze se připojit k serveru: Connection refused"_s);
    window.findChild<QAction *>(u"MI_NewGame"_s)->trigger();

    // Boxes for failed requests carry this title, where boxes for replies have "Konec hry" or
    // "Chyba".
    const QString title = u"tf_main_test"_s;
    ASSERT_EQ(boxes.shown().size(), 2u);
    // The failure text is shown with a full stop added at its end.
    EXPECT_EQ(boxes.shown()[0], (MessageBoxContent{QMessageBox::Critical, title,
                                                   u"HTTP/1.1 503 Service Unavailable."_s}));
    EXPECT_EQ(boxes.shown()[1],
              (MessageBoxContent{QMessageBox::Critical, title,
                                 u"Nelze se připojit k serveru: Connection refused."_s}));
    EXPECT_EQ(window.gameState(), before);
    EXPECT_EQ(window.findChild<BoardView *>(u"DXDraw1"_s)->picture(), pictureBefore);
    EXPECT_EQ(control<QLabel>("L_tahu_celkem")->text(), u"50"_s);
    EXPECT_EQ(control<QLabel>("L_Nese")->text(), u"5"_s);
    EXPECT_FALSE(window.T_UI->isActive());
    EXPECT_EQ(server.transportsAlive(), 0);
}

TEST_F(TF_MainTest, NewGameResetsTheAutopilotFirstEvenWhenTheRequestFails)
{
    const struct
    {
        const char *name;
        bool fails;
    } cases[] = {{"the start succeeds", false}, {"the start fails", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the autopilot in the middle of a plan, so that a reset can be told from the
        // initial state.
        window.AutopilotPhase = TAutopilotPhase::apToHome;
        window.CurrentPath = std::vector<TMove>{TMove::dolu, TMove::doleva};
        // Both variables start with the values that fail, so the checks also fail if the callback
        // does not run.
        TAutopilotPhase phaseDuringRequest = TAutopilotPhase::apToHome;
        bool pathDuringRequest = true;
        // The callback refers to this round's variables, and the next round replaces it before its
        // own request.
        server.duringRequests([&] {
            phaseDuringRequest = window.AutopilotPhase;
            pathDuringRequest = window.CurrentPath.has_value();
        });
        if (c.fails)
            server.fail(u"Nelze se připojit k serveru"_s);
        else
            server.reply(normalReply(7, 50, replyRows(), Middle));
        window.findChild<QAction *>(u"MI_NewGame"_s)->trigger();
        EXPECT_EQ(phaseDuringRequest, TAutopilotPhase::apChooseTarget);
        EXPECT_FALSE(pathDuringRequest);
        EXPECT_EQ(window.AutopilotPhase, TAutopilotPhase::apChooseTarget);
        EXPECT_FALSE(window.CurrentPath.has_value());
        // The boxes add up over the rounds, so this count is right only while the failing case
        // comes last.
        EXPECT_EQ(boxes.shown().size(), c.fails ? 1u : 0u);
    }
}

TEST_F(TF_MainTest, OptionsShowsTheDialogModally)
{
    bool shownModally = false;
    // Queued before the menu action because trigger does not return until the dialog closes. The
    // dialog's own event loop runs the callback, and without the reject the test would hang.
    QTimer::singleShot(0, &options, [&] {
        shownModally = options.isVisible() && QApplication::activeModalWidget() == &options;
        options.reject();
    });
    window.findChild<QAction *>(u"MI_Options"_s)->trigger();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(options.isVisible());
    EXPECT_TRUE(boxes.shown().empty());
}

// Closing saves into the working directory's "config.ini".
class TF_MainClose : public MainWindowFixture
{
protected:
    // Moves the process into an empty temporary folder, so that no config.ini of the usual working
    // directory is read or overwritten. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    // TearDown runs before the members are destroyed, so the process has left the folder when
    // QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Opened without the Text flag, so the line ends come back exactly as written. A file that
    // cannot be opened gives an empty array, which fails the comparisons with the expected
    // content.
    QByteArray savedFile() const
    {
        QFile file(m_dir.filePath(u"config.ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

TEST_F(TF_MainClose, ClosingSavesTheFieldsAndCloses)
{
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // The exact bytes matter: CRLF line ends, no blanks around the equals sign and an empty line
    // after the section.
    EXPECT_EQ(savedFile(), "[connection]\r\nhostname=127.0.0.1\r\nport=8080\r\n\r\n");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TF_MainClose, AFailedSaveShowsTheErrorKeepsTheWindowOpenAndTheNextCloseTriesAgain)
{
    window.show();
    // A folder in the file's place can be neither read as settings nor replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"config.ini"_s));
    // close returns false when the window refuses the close event.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.shown()[0].caption, u"tf_main_test"_s);
    EXPECT_TRUE(boxes.shown()[0].text.contains(m_dir.filePath(u"config.ini"_s)))
        << boxes.shown()[0].text.toStdString();

    // rmdir removes only an empty folder, so this also shows that the failed save left nothing in
    // it.
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(u"config.ini"_s));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(savedFile(), "[connection]\r\nhostname=127.0.0.1\r\nport=8080\r\n\r\n");
}

TEST_F(TF_MainTest, TheWaitCursorShowsDuringARequestAndItsReplyButNotOverABox)
{
    // Gives nullopt when no override cursor is set, which is distinct from an override with an
    // ordinary shape.
    const auto overrideShape = []() -> std::optional<Qt::CursorShape> {
        const QCursor *cursor = QApplication::overrideCursor();
        return cursor ? std::optional(cursor->shape()) : std::nullopt;
    };
    const struct
    {
        const char *name;
        // nullopt stands for a request that fails without a reply.
        std::optional<QString> reply;
        bool box;
    } cases[] = {
        {"a normal reply", normalReply(7, 50, replyRows(), Middle), false},
        {"a game over", u"Konec hry, odneseno 5"_s, true},
        {"an error reply", u"Chyba: spatny tah"_s, true},
        {"a failed request", std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Qt::CursorShape> duringRequest;
        // Starts as the wait cursor, so the check for a box also fails if the box callback does
        // not run.
        std::optional<Qt::CursorShape> overBox = Qt::WaitCursor;
        server.duringRequests([&] { duringRequest = overrideShape(); });
        boxes.whenShown = [&](const MessageBoxContent &) { overBox = overrideShape(); };
        if (c.reply)
            server.reply(*c.reply);
        else
            server.fail(u"HTTP/1.1 503 Service Unavailable"_s);
        // shown() keeps the boxes of earlier cases, so each case counts only what it adds.
        const std::size_t boxesBefore = boxes.shown().size();
        window.findChild<QAction *>(u"MI_NewGame"_s)->trigger();

        EXPECT_EQ(duringRequest, Qt::WaitCursor);
        ASSERT_EQ(boxes.shown().size(), boxesBefore + (c.box ? 1 : 0));
        if (c.box) {
            // Either no override or another shape will do while the box is open.
            EXPECT_NE(overBox, Qt::WaitCursor);
        }
        // Every override has to be taken back, also after a failure; one left over would keep the
        // wait cursor on screen.
        EXPECT_EQ(overrideShape(), std::nullopt);
    }
}
