/*
 * Plays whole games through the main window against scripted replies and checks which moves the
 * autopilot sends, when its step timer runs and what it leaves in its phase, walk and plan. A test
 * queues replies, starts a game and then either clicks the step button or lets the event loop fire
 * the timer; the recorded URLs show the moves. Automatic runs are checked in two stages: wait
 * until the expected number of requests has come, then wait some ticks more to see that no other
 * follows. Request counts include the one that starts a game.
 */
#include "autopilot/autopilotstepper.h"
#include "mainwindowfixture.h"
#include "support/printers.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum TMove;
using enum TAutopilotPhase;
using Walk = std::vector<TMove>;

// Long enough for the 50 ms step timer to fire twice.
constexpr int TwoTicks = 130;
// An upper limit in milliseconds; a wait that succeeds returns earlier.
constexpr int Patience = 3000;

// Combines the host and port the fixture enters with the game id 7 from the replies; the move
// letter follows.
const QString Url = u"http://127.0.0.1:8080/tah?id=7&pohyb="_s;

// Home at (0, 0), a 5 two cells to its right: the autopilot walks P, P, then L, L.
QString fetchReply(std::int32_t movesLeft, bool treasureThere, const QString &player)
{
    // Cells count from 0 but the player text from 1: "3 1 5 0" is a player on cell (2, 0), where
    // the treasure lay, carrying 5 with nothing delivered.
    return normalReply(7, movesLeft,
                       treasureThere ? replyRows({{0, 0, u"++"_s}, {2, 0, u" 5"_s}})
                                     : replyRows({{0, 0, u"++"_s}}),
                       player);
}

const QString StartReply = fetchReply(50, true, u"1 1 0 0"_s);

class TF_MainAutopilot : public MainWindowFixture
{
protected:
    QCheckBox *autoBox() const { return control<QCheckBox>("CHB_AutoUI"); }
    void clickStep() const { control<QPushButton>("B_UI_Step")->click(); }

    // The replies to the walk there and back, after the start.
    void scriptTheWalk()
    {
        // Answers P, P, L, L: the second reply takes the 5 off the board and into the player's
        // hands, and the fourth, back home, turns it from carried into delivered.
        server.reply(fetchReply(49, true, u"2 1 0 0"_s));
        server.reply(fetchReply(48, false, u"3 1 5 0"_s));
        server.reply(fetchReply(47, false, u"2 1 5 0"_s));
        server.reply(fetchReply(46, false, u"1 1 0 5"_s));
    }

    QStringList moveLetters() const
    {
        QStringList letters;
        // Skips the request that started the game. A URL with another host or id is kept whole, so
        // it shows up in a failed comparison instead of passing as a letter.
        for (const QString &url : server.urls().mid(1))
            letters.append(url.startsWith(Url) ? url.mid(Url.size()) : url);
        return letters;
    }

    bool waitForRequests(qsizetype count)
    {
        // Runs the event loop, which the step timer needs to fire. Reaching the count does not
        // show that the requests have ended; callers check that separately.
        return QTest::qWaitFor([&] { return server.urls().size() >= count; }, Patience);
    }
};

TEST_F(TF_MainAutopilot, ManualStepsFetchATreasureAndBringItHomeOneMovePerClick)
{
    EXPECT_FALSE(control<QPushButton>("B_UI_Step")->isEnabled());
    startGame(StartReply);
    EXPECT_TRUE(control<QPushButton>("B_UI_Step")->isEnabled());
    scriptTheWalk();
    // One click more than there are moves: the fifth has nothing to fetch and must send no
    // request, which would show up as a fifth letter.
    for (int click = 0; click < 5; ++click)
        clickStep();
    EXPECT_EQ(moveLetters(), (QStringList{u"P"_s, u"P"_s, u"L"_s, u"L"_s}));
    EXPECT_EQ(window.gameState().Delivered, 5);
    EXPECT_EQ(window.AutopilotPhase, apChooseTarget);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(window.T_UI->isActive());
}

TEST_F(TF_MainAutopilot, AutomaticSteppingPlaysOneMovePerReplyUntilNothingIsLeftToFetch)
{
    startGame(StartReply);
    // Ticking the box alone does not arm the timer; the first step is made by hand, and its reply
    // starts the chain.
    autoBox()->setChecked(true);
    EXPECT_FALSE(window.T_UI->isActive());
    scriptTheWalk();
    clickStep();
    EXPECT_TRUE(window.T_UI->isActive());
    // The start and four moves. Two further ticks must then add nothing, and the box stays ticked
    // although the chain has ended.
    ASSERT_TRUE(waitForRequests(5));
    QTest::qWait(TwoTicks);
    EXPECT_EQ(moveLetters(), (QStringList{u"P"_s, u"P"_s, u"L"_s, u"L"_s}));
    EXPECT_FALSE(window.T_UI->isActive());
    EXPECT_TRUE(autoBox()->isChecked());
    EXPECT_EQ(window.gameState().Delivered, 5);
}

struct ChainStop
{
    const char *name;
    QString startReply;
    // Scripts the answer to the first timer step; gets the CHB_AutoUI box.
    std::function<void(ScriptedServer &, QCheckBox *)> answerFirstStep;
    // Counts the request that started the game, so 2 means that one timer step was sent.
    qsizetype requests;
    bool boxStaysTicked;
    bool boxStaysEnabled;
    TAutopilotPhase phase;
    // No value means that no walk was chosen, which differs from a walk with no moves left.
    std::optional<Walk> walkLeft;

    // GoogleTest finds this by argument lookup and prints the row's name in place of its raw
    // contents.
    friend void PrintTo(const ChainStop &stop, std::ostream *os) { *os << stop.name; }
};

class TF_MainChainStop : public TF_MainAutopilot, public ::testing::WithParamInterface<ChainStop>
{
};

TEST_P(TF_MainChainStop, TheChainStops)
{
    const ChainStop &stop = GetParam();
    // Ticked before the start, so the reply to the new game arms the timer without a click.
    autoBox()->setChecked(true);
    startGame(stop.startReply);
    stop.answerFirstStep(server, autoBox());
    ASSERT_TRUE(waitForRequests(stop.requests));
    // 260 ms leaves room for five ticks of 50 ms, any of which would send a request if the chain
    // were still going.
    QTest::qWait(TwoTicks * 2);
    EXPECT_EQ(server.urls().size(), stop.requests);
    EXPECT_FALSE(window.T_UI->isActive());
    EXPECT_EQ(autoBox()->isChecked(), stop.boxStaysTicked);
    EXPECT_EQ(autoBox()->isEnabled(), stop.boxStaysEnabled);
    EXPECT_EQ(window.AutopilotPhase, stop.phase);
    EXPECT_EQ(window.CurrentPath, stop.walkLeft);
}

// The walk to the treasure is two moves right, and what is left of it tells when a move is taken
// off: after any reply, even a refusal, one remains, while after a failed request both do. Only
// the end of the game unticks and disables the box. In the last row the board holds no treasure
// and the player carries none, so the step finds no target and the start stays the only request.
INSTANTIATE_TEST_SUITE_P(
    Stops, TF_MainChainStop,
    ::testing::Values(ChainStop{"OnAChybaReply", StartReply,
                                [](ScriptedServer &server, QCheckBox *) {
                                    server.reply(u"Chyba: v cestě je zeď."_s);
                                },
                                2, true, true, apToTreasure, Walk{doprava}},
                      ChainStop{"OnKonecHryKeepingPhaseAndWalk", StartReply,
                                [](ScriptedServer &server, QCheckBox *) {
                                    server.reply(u"Konec hry: došly tahy. Odneseno: 0."_s);
                                },
                                2, false, false, apToTreasure, Walk{doprava}},
                      ChainStop{"OnAFailedRequest", StartReply,
                                [](ScriptedServer &server, QCheckBox *) {
                                    server.fail(u"Nelze se připojit k serveru"_s);
                                },
                                2, true, true, apToTreasure, Walk{doprava, doprava}},
                      ChainStop{"WhenTheBoxIsUntickedAsTheReplyComes", StartReply,
                                [](ScriptedServer &server, QCheckBox *box) {
                                    server.reply(fetchReply(49, true, u"2 1 0 0"_s));
                                    server.duringRequests([&server, box] {
                                        // The hook stays in place for later requests, so the count
                                        // picks out the first move; its URL is recorded before the
                                        // hook runs.
                                        if (server.urls().size() == 2)
                                            box->setChecked(false);
                                    });
                                },
                                2, false, true, apToTreasure, Walk{doprava}},
                      ChainStop{"WhenAStepSendsNothing", fetchReply(50, false, u"2 2 0 0"_s),
                                [](ScriptedServer &, QCheckBox *) {}, 1, true, true, apChooseTarget,
                                std::nullopt}),
    [](const ::testing::TestParamInfo<ChainStop> &row) { return std::string(row.param.name); });

TEST_F(TF_MainAutopilot, UntickingWhileTheTimerIsArmedStillLetsThatOneStepRun)
{
    autoBox()->setChecked(true);
    startGame(StartReply);
    // Unticking does not stop a timer already armed: its step goes out, and only then does the
    // clear box keep the timer from being armed again. All four replies are scripted, so a second
    // step would be seen as another P.
    autoBox()->setChecked(false);
    scriptTheWalk();
    ASSERT_TRUE(waitForRequests(2));
    QTest::qWait(TwoTicks);
    EXPECT_EQ(moveLetters(), QStringList{u"P"_s});
    EXPECT_FALSE(window.T_UI->isActive());
}

TEST_F(TF_MainAutopilot, NewGameWhileTickedStartsOverOnTheNewBoard)
{
    startGame(StartReply);
    server.reply(fetchReply(49, true, u"2 1 0 0"_s));
    // Leaves a walk half done, which the next game has to drop: its old target would lead right,
    // the new treasure lies down.
    clickStep();
    autoBox()->setChecked(true);
    // The new board's treasure lies below home.
    startGame(normalReply(8, 50, replyRows({{0, 0, u"++"_s}, {0, 1, u" 3"_s}}), u"1 1 0 0"_s));
    EXPECT_EQ(window.AutopilotPhase, apChooseTarget);
    EXPECT_FALSE(window.CurrentPath);
    // Unticks the box during the coming step, so that exactly one automatic move is played on the
    // new board.
    server.duringRequests([&] { autoBox()->setChecked(false); });
    server.reply(normalReply(8, 49, replyRows({{0, 0, u"++"_s}}), u"1 2 3 0"_s));
    ASSERT_TRUE(waitForRequests(4));
    EXPECT_EQ(server.urls().last(), u"http://127.0.0.1:8080/tah?id=8&pohyb=D"_s);
    // The reply already has the player carrying the 3, yet the phase has not moved on with it.
    EXPECT_EQ(window.AutopilotPhase, apToTreasure);
}

struct OpenBox
{
    const char *name;
    std::function<void(ScriptedServer &)> answerManualStep;
    // What remains after both the manual step and the pending timer step.
    Walk walkLeft;

    friend void PrintTo(const OpenBox &box, std::ostream *os) { *os << box.name; }
};

class TF_MainNoNesting : public TF_MainAutopilot, public ::testing::WithParamInterface<OpenBox>
{
};

// A step made by hand while a timer step is pending shows a box: the ticks meanwhile start no
// step inside it, and the pending step runs once the box is closed.
TEST_P(TF_MainNoNesting, ATickWhileAStepShowsABoxWaitsForTheStepToEnd)
{
    autoBox()->setChecked(true);
    startGame(StartReply);
    ASSERT_TRUE(window.T_UI->isActive());
    GetParam().answerManualStep(server);
    qsizetype requestsWhenShown = 0;
    qsizetype requestsWhenClosed = 0;
    // Waiting in here runs the event loop while the manual step is still in progress, as an open
    // box would. The counts are kept and compared after the click has returned.
    boxes.whenShown = [&](const MessageBoxContent &) {
        requestsWhenShown = server.urls().size();
        QTest::qWait(TwoTicks);
        requestsWhenClosed = server.urls().size();
    };
    clickStep();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(requestsWhenShown, 2);
    EXPECT_EQ(requestsWhenClosed, 2);

    // Ends the chain with the pending step, which makes the third request.
    server.duringRequests([&] { autoBox()->setChecked(false); });
    server.reply(fetchReply(49, true, u"2 1 0 0"_s));
    ASSERT_TRUE(waitForRequests(3));
    QTest::qWait(TwoTicks);
    EXPECT_EQ(moveLetters(), (QStringList{u"P"_s, u"P"_s}));
    EXPECT_EQ(window.CurrentPath, GetParam().walkLeft);
}

// Both rows begin with two moves right. The refused manual step takes one off and the timer step
// the other, leaving an empty walk; the failed request takes none off, so one move is left after
// the timer step.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TF_MainNoNesting,
    ::testing::Values(
        OpenBox{"AChybaReply",
                [](ScriptedServer &server) { server.reply(u"Chyba: v cestě je zeď."_s); }, Walk{}},
        OpenBox{"TheErrorBox",
                [](ScriptedServer &server) { server.fail(u"Nelze se připojit k serveru"_s); },
                Walk{doprava}}),
    [](const ::testing::TestParamInfo<OpenBox> &row) { return std::string(row.param.name); });

// Home at (0, 0), a 9 at (0, 2) and a 5 at (3, 0).
QString twoTreasureReply(std::int32_t movesLeft)
{
    return normalReply(7, movesLeft, replyRows({{0, 0, u"++"_s}, {0, 2, u" 9"_s}, {3, 0, u" 5"_s}}),
                       u"1 1 0 0"_s);
}

TEST_F(TF_MainAutopilot, Button1StoresTheBestPlanAndASecondSearchReplacesIt)
{
    EXPECT_FALSE(window.Plan);
    startGame(twoTreasureReply(7));
    const TGameState before = window.gameState();
    control<QPushButton>("Button1")->click();
    // Two moves down to the 9, then five to the 5, use up all seven moves and collect 14; no way
    // home is counted in.
    EXPECT_EQ(window.Plan, (std::vector<TPoint>{{0, 2}, {3, 0}}));
    EXPECT_EQ(window.PlanValue, 14);
    EXPECT_EQ(window.gameState(), before);

    startGame(twoTreasureReply(4));
    // Starting a game leaves the stored plan alone; only the next search replaces it.
    EXPECT_EQ(window.Plan, (std::vector<TPoint>{{0, 2}, {3, 0}}));
    control<QPushButton>("Button1")->click();
    EXPECT_EQ(window.Plan, (std::vector<TPoint>{{3, 0}}));
    EXPECT_EQ(window.PlanValue, 5);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(TF_MainAutopilot, DeepStepsFollowThePlanAndTheErrorBoxTellsWhenThereIsNone)
{
    const QString title = u"tf_main_autopilot_test"_s;
    control<QCheckBox>("CHB_DeepMode")->setChecked(true);
    startGame(StartReply);
    // No plan exists yet, so this click shows the first box and sends nothing.
    clickStep();
    control<QPushButton>("Button1")->click();
    scriptTheWalk();
    // Four clicks walk the plan and bring the 5 home; the fifth finds the plan used up and shows
    // the second box. The plan then is an empty list, not a missing one.
    for (int click = 0; click < 5; ++click)
        clickStep();
    EXPECT_EQ(moveLetters(), (QStringList{u"P"_s, u"P"_s, u"L"_s, u"L"_s}));
    EXPECT_EQ(boxes.shown(), (std::vector<MessageBoxContent>{
                                 {QMessageBox::Critical, title, NoPlanText + u"."_s},
                                 {QMessageBox::Critical, title, u"Argument out of range."_s}}));
    EXPECT_EQ(window.Plan, std::vector<TPoint>{});
}

// Four moves: the 30 three cells right cannot come home in time, the 5 below home can. The
// greedy autopilot sets off for the 30; the best strategy fetches the 5, then has nothing
// worth a move, and automatic stepping stops.
TEST_F(TF_MainAutopilot, WithTheBestStrategyAutomaticStepsFetchOnlyWhatComesHome)
{
    const auto board = [](bool five) {
        return five ? replyRows({{0, 0, u"++"_s}, {3, 0, u"30"_s}, {0, 1, u" 5"_s}})
                    : replyRows({{0, 0, u"++"_s}, {3, 0, u"30"_s}});
    };
    // The 30 needs three moves out and three back, six in all, against two for the 5. This first
    // game records the greedy choice for contrast.
    startGame(normalReply(7, 4, board(true), u"1 1 0 0"_s));
    server.reply(normalReply(7, 3, board(true), u"2 1 0 0"_s));
    clickStep();
    EXPECT_EQ(moveLetters(), QStringList{u"P"_s});

    window.setBestAutopilot(true);
    autoBox()->setChecked(true);
    startGame(normalReply(7, 4, board(true), u"1 1 0 0"_s));
    server.reply(normalReply(7, 3, board(false), u"1 2 5 0"_s));
    server.reply(normalReply(7, 2, board(false), u"1 1 0 5"_s));
    ASSERT_TRUE(waitForRequests(5));
    QTest::qWait(TwoTicks);
    // The first game made two requests and the second start a third, so the moves of the best
    // strategy begin at index 3.
    EXPECT_EQ(server.urls().mid(3), (QStringList{Url + u"D"_s, Url + u"N"_s}));
    EXPECT_EQ(window.gameState().Delivered, 5);
    EXPECT_FALSE(window.T_UI->isActive());
    EXPECT_TRUE(boxes.shown().empty());
}

// A game whose replies were not the ones the strategy expected leaves nothing behind: on the
// next game's board it moves as it did when the window was new.
TEST_F(TF_MainAutopilot, NewGamePlaysTheBestStrategyAsIfTheWindowWereNew)
{
    window.setBestAutopilot(true);
    // As above: the greedy autopilot would step right, to the 30.
    const auto board = [] {
        return replyRows({{0, 0, u"++"_s}, {3, 0, u"30"_s}, {0, 1, u" 5"_s}});
    };
    const QString start = normalReply(7, 4, board(), u"1 1 0 0"_s);
    startGame(start);
    // The player went right instead of down, and the next move cost two.
    server.reply(normalReply(7, 3, board(), u"2 1 0 0"_s));
    clickStep();
    // Three moves left become one, where a single step would leave two.
    server.reply(normalReply(7, 1, board(), u"1 1 0 0"_s));
    clickStep();
    // Taken before the second start, whose URL would otherwise be listed among the moves.
    const QStringList firstGame = moveLetters();
    ASSERT_EQ(firstGame.size(), 2);

    startGame(start);
    server.reply(normalReply(7, 3, board(), u"1 2 5 0"_s));
    clickStep();
    // Compares with the first game's own opening move, so the test holds the two games to each
    // other and not to a fixed letter.
    EXPECT_EQ(server.urls().last(), Url + firstGame.first()) << firstGame.join(u' ').toStdString();
}

} // namespace
