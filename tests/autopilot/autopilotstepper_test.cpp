/*
 * Drives AutopilotStepper against an in-memory game server and checks which moves it sends and
 * what it leaves behind. The fixture owns the game state, phase, walk and plan that the stepper
 * works on, so a test can set them, call step() and read them back. Moves go through a callback
 * into FakeGameServer::send(), which changes the same game state. The length of the server's
 * attempts tells a step that sent something from an idle one. An absent walk and an empty walk are
 * different values, and many checks depend on that.
 */
#include "autopilot/autopilotstepper.h"
#include "base/failure.h"
#include "pathing/pathfinder.h"
#include "support/boardtext.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using enum TMove;
using enum TAutopilotPhase;
using Walk = std::vector<TMove>;

// Answers moves as a game server does: a move off the board or into a wall is refused, as with
// a "Chyba" reply, and changes nothing; any other costs one, picks up the treasure stepped onto
// and delivers at home what is carried.
class FakeGameServer
{
public:
    void send(TMove move)
    {
        // Recorded before anything can throw or refuse, so a move that changed nothing shows up
        // too.
        attempts.push_back(move);
        // Runs ahead of the board checks, so a change it makes already counts for this move.
        if (beforeAnswer)
            beforeAnswer();
        // A failure leaves the game untouched and does not use up a pending refusal.
        if (failures > 0) {
            --failures;
            throw Failure(u"Nelze se připojit k serveru"_s);
        }
        const TPoint next = movedBy(state.PlayerPos, move);
        if (refusals > 0 || !isOnBoard(next) ||
            cellAt(state.Board, next).Kind == TCellKind::ckWall) {
            // Kept from going below 0, since a wall or the board's edge also leads here when no
            // forced refusal is pending.
            refusals = std::max(refusals - 1, 0);
            return;
        }
        state.PlayerPos = next;
        --state.MovesLeft;
        TCell &cell = cellAt(state.Board, next);
        if (cell.Kind == TCellKind::ckTreasure) {
            state.Carried += cell.Value;
            cell = {};
            events.push_back("picks " + std::to_string(next.X) + "," + std::to_string(next.Y));
        }
        // Tested after the pick-up, so a treasure lying on home is delivered by the same move.
        // With nothing else carried, one worth 0 gives no "delivers" event.
        if (next == state.HomePos && state.Carried != 0) {
            state.Delivered += state.Carried;
            state.Carried = 0;
            events.push_back("delivers");
        }
    }

    TGameState state;
    // Every move asked for, the failed and the refused ones too.
    Walk attempts;
    // Pick-ups and deliveries in order.
    std::vector<std::string> events;
    // Requests still to fail, and moves still to refuse whatever the board.
    int failures = 0;
    int refusals = 0;
    // Runs inside each request before it is answered.
    std::function<void()> beforeAnswer;
};

class AutopilotStepperTest : public ::testing::Test
{
protected:
    // Replaces the game state alone: the phase, walk and plan and the server's attempts and events
    // live on when a test calls it again.
    void setGame(std::initializer_list<std::string_view> rows, TPoint player, TPoint home)
    {
        server.state = TGameState{};
        server.state.GameId = 1;
        server.state.MovesLeft = 100;
        server.state.Board = boardFromRows(rows);
        server.state.PlayerPos = player;
        server.state.HomePos = home;
    }

    // The Failure's text, or nothing when the step did not fail.
    std::optional<QString> failureOfStep(bool deepMode = false)
    {
        try {
            stepper.step(deepMode);
        } catch (const Failure &failure) {
            return failure.text();
        }
        return std::nullopt;
    }

    // Steps until a step sends nothing; the number of steps that sent a move.
    int stepUntilIdle(bool deepMode = false)
    {
        // The bound ends the loop for a stepper that never goes idle. A refused move counts as
        // sent, and the final idle step is not counted.
        for (int sent = 0; sent < 1000; ++sent) {
            const std::size_t before = server.attempts.size();
            stepper.step(deepMode);
            if (server.attempts.size() == before)
                return sent;
        }
        ADD_FAILURE() << "the autopilot never stops";
        return -1;
    }

    FakeGameServer server;
    TAutopilotPhase phase = apChooseTarget;
    std::optional<Walk> path;
    std::optional<std::vector<TPoint>> plan;
    // Declared last because members are initialised in order of declaration, and this one is built
    // from those above.
    AutopilotStepper stepper{server.state, phase, path, plan,
                             [this](TMove move) { server.send(move); }};
};

TEST_F(AutopilotStepperTest, FetchesATreasureAndCarriesItHomeOneMovePerStep)
{
    setGame({". . .", ". . 7"}, {0, 0}, {0, 0});
    // The 7 lies at (2, 1), three moves away. The first step both chooses the walk and sends its
    // first move, and the fourth turns to apToHome and sends a move at once. The seventh, with no
    // treasure left, only changes the phase.
    const struct
    {
        TMove sent;
        TAutopilotPhase phase;
        Walk left;
    } expected[] = {
        {doprava, apToTreasure, {dolu, doprava}},
        {dolu, apToTreasure, {doprava}},
        {doprava, apToTreasure, {}},
        {doleva, apToHome, {nahoru, doleva}},
        {nahoru, apToHome, {doleva}},
        {doleva, apToHome, {}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        stepper.step(false);
        ASSERT_EQ(server.attempts.size(), i + 1);
        EXPECT_EQ(server.attempts.back(), expected[i].sent);
        EXPECT_EQ(phase, expected[i].phase);
        EXPECT_EQ(path, expected[i].left);
    }
    EXPECT_EQ(server.state.Delivered, 7);
    stepper.step(false);
    EXPECT_EQ(server.attempts.size(), 6u);
    EXPECT_EQ(phase, apChooseTarget);
}

TEST_F(AutopilotStepperTest, PlaysUntilNothingWorthFetchingCanBeReached)
{
    // The 50 lies behind the -2, which is never worth fetching; the 0 blocks the right column.
    setGame({". . . . 4", "X X X . 0", "-2 X 9 . .", "50 X . . 30", "X X"}, {3, 4}, {3, 4});
    // Each treasure is carried home before the next is fetched: 4 moves for the 30, 6 for the 9
    // and 10 for the 4 make 20, and 30 + 9 + 4 = 43.
    EXPECT_EQ(stepUntilIdle(), 20);
    EXPECT_EQ(server.events, (std::vector<std::string>{"picks 4,3", "delivers", "picks 2,2",
                                                       "delivers", "picks 4,0", "delivers"}));
    EXPECT_EQ(server.state.Delivered, 43);
    EXPECT_EQ(cellAt(server.state.Board, {0, 3}).Kind, TCellKind::ckTreasure);
    EXPECT_EQ(phase, apChooseTarget);
}

TEST_F(AutopilotStepperTest, SendsNothingAndKeepsTheWalkWhenNothingIsWorthFetching)
{
    const struct
    {
        const char *name;
        std::initializer_list<std::string_view> rows;
    } cases[] = {
        {"no treasure left", {". . X", "X"}},
        {"none reachable", {". X 8", "X X"}},
        {"none above 0", {". 0 -4", ". -1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGame(c.rows, {0, 0}, {0, 0});
        // Empty and not absent, so that the check after the step would notice a walk that was
        // dropped.
        path = Walk{};
        stepper.step(false);
        EXPECT_TRUE(server.attempts.empty());
        EXPECT_EQ(phase, apChooseTarget);
        EXPECT_EQ(path, Walk{});
    }
    SCOPED_TRACE("no game yet");
    server.state = TGameState{};
    path.reset();
    stepper.step(false);
    EXPECT_TRUE(server.attempts.empty());
    EXPECT_FALSE(path);
}

TEST_F(AutopilotStepperTest, APlayerOnATreasureCellHasNoWalkHome)
{
    setGame({". .", ". 6"}, {1, 1}, {0, 0});
    // The 6 under the player is the only target and needs no walking, so this first step already
    // gets to apToHome and fails there.
    EXPECT_EQ(failureOfStep(), PathNotFoundText);
    EXPECT_TRUE(server.attempts.empty());
    EXPECT_EQ(phase, apToHome);
    EXPECT_FALSE(path);
}

TEST_F(AutopilotStepperTest, AnAbsentWalkHomeIsSoughtAgainFromWhereThePlayerStands)
{
    // The 1 next to home blocks the way back until someone else takes it.
    setGame({". 1 . .", "X . . .", ". . . 9"}, {3, 0}, {0, 0});
    // Two moves down pick up the 9 at (3, 2). Home can be entered only from (1, 0), since (0, 1)
    // is a wall.
    stepper.step(false);
    stepper.step(false);
    EXPECT_EQ(failureOfStep(), PathNotFoundText);
    EXPECT_EQ(failureOfStep(), PathNotFoundText);
    EXPECT_EQ(phase, apToHome);
    EXPECT_FALSE(path);

    // With (1, 0) free the way home takes five moves: the next step sends one and stores the other
    // four, which stepUntilIdle() then counts.
    cellAt(server.state.Board, {1, 0}) = {};
    stepper.step(false);
    EXPECT_EQ(server.attempts, (Walk{dolu, dolu, doleva}));
    EXPECT_EQ(path, (Walk{nahoru, doleva, nahoru, doleva}));
    EXPECT_EQ(stepUntilIdle(), 4);
    EXPECT_EQ(server.state.Delivered, 9);
}

TEST_F(AutopilotStepperTest, AnAbsentWalkToATreasureCountsAsUsedUp)
{
    setGame({"."}, {2, 0}, {0, 0});
    // No walk is stored for this phase, and the step goes on as if the treasure had been reached:
    // it sends the first move home.
    phase = apToTreasure;
    stepper.step(false);
    EXPECT_EQ(server.attempts, Walk{doleva});
    EXPECT_EQ(phase, apToHome);
}

TEST_F(AutopilotStepperTest, FollowsTheStoredWalkToItsEndWhateverTheBoardDoesMeanwhile)
{
    setGame({". . . 5"}, {0, 0}, {0, 0});
    // Someone else takes the target, and a better treasure appears beside the player.
    server.beforeAnswer = [&] {
        cellAt(server.state.Board, {3, 0}) = {};
        cellAt(server.state.Board, {1, 1}) = {TCellKind::ckTreasure, 30};
    };
    // The hook acts inside this step's request, when the walk is already chosen, so the two later
    // moves come from the stored walk and not from the changed board.
    stepper.step(false);
    server.beforeAnswer = nullptr;
    stepper.step(false);
    stepper.step(false);
    EXPECT_EQ(server.attempts, (Walk{doprava, doprava, doprava}));
    EXPECT_EQ(phase, apToTreasure);
    // The end of the walk is noticed one step late: the third move uses it up, and only this
    // fourth step turns home, though nothing was picked up.
    stepper.step(false);
    EXPECT_EQ(phase, apToHome);
    EXPECT_EQ(server.attempts.back(), doleva);
}

TEST_F(AutopilotStepperTest, MovesMadeByHandBetweenStepsAreNotNoticed)
{
    setGame({". . . 5"}, {0, 0}, {0, 0});
    stepper.step(false);
    // Goes past the stepper and puts the player on row 1. The two moves still stored then lead to
    // (3, 1), just below the treasure.
    server.send(dolu);
    stepper.step(false);
    stepper.step(false);
    EXPECT_EQ(server.attempts, (Walk{doprava, dolu, doprava, doprava}));
    EXPECT_EQ(server.state.PlayerPos, (TPoint{3, 1}));
    EXPECT_EQ(cellAt(server.state.Board, {3, 0}).Kind, TCellKind::ckTreasure);
    // The walk home is sought from the player's real position, so the shift no longer matters from
    // here on.
    stepper.step(false);
    EXPECT_EQ(phase, apToHome);
    EXPECT_EQ(path, (Walk{nahoru, doleva, doleva}));
}

TEST_F(AutopilotStepperTest, AFailedRequestLeavesItsMoveAtTheHeadOfTheWalk)
{
    setGame({". . . 5"}, {0, 0}, {0, 0});
    server.failures = 1;
    EXPECT_EQ(failureOfStep(), u"Nelze se připojit k serveru"_s);
    EXPECT_EQ(phase, apToTreasure);
    // A move leaves the walk only after its request has returned, so the next step sends the same
    // one again.
    EXPECT_EQ(path, (Walk{doprava, doprava, doprava}));
    stepper.step(false);
    EXPECT_EQ(server.attempts, (Walk{doprava, doprava}));
    EXPECT_EQ(path, (Walk{doprava, doprava}));
    EXPECT_EQ(server.state.PlayerPos, (TPoint{1, 0}));
}

TEST_F(AutopilotStepperTest, ARefusedMoveLeavesTheWalkAndTheRestIsSentAsItIs)
{
    setGame({". . .", ". . 7"}, {0, 0}, {0, 0});
    // Unlike a failed move, a refused one is dropped from the walk. The player stays at (0, 0),
    // and the two moves left end at (1, 1), one cell short of the 7 at (2, 1).
    server.refusals = 1;
    stepper.step(false);
    EXPECT_EQ(path, (Walk{dolu, doprava}));
    stepper.step(false);
    stepper.step(false);
    EXPECT_EQ(server.attempts, (Walk{doprava, dolu, doprava}));
    EXPECT_EQ(server.state.PlayerPos, (TPoint{1, 1}));
    EXPECT_EQ(phase, apToTreasure);
    EXPECT_EQ(path, Walk{});
}

TEST_F(AutopilotStepperTest, StartingOverForgetsTheWalkButKeepsThePlan)
{
    setGame({". . . 5"}, {0, 0}, {0, 0});
    plan = std::vector<TPoint>{{3, 0}};
    stepper.step(false);
    stepper.startOver();
    EXPECT_EQ(phase, apChooseTarget);
    EXPECT_FALSE(path);
    EXPECT_EQ(plan, (std::vector<TPoint>{{3, 0}}));

    // Home lies just below the 8, so a fresh walk starts with nahoru, while a leftover of the old
    // one would send doprava.
    setGame({"8"}, {0, 1}, {0, 1});
    stepper.step(false);
    EXPECT_EQ(server.attempts.back(), nahoru);
    EXPECT_EQ(path, Walk{});
}

TEST_F(AutopilotStepperTest, TheDeepModeFetchesThePlannedTargetsInPlanOrderUntilThePlanIsUsedUp)
{
    // Value per cost would take the 9 first.
    setGame({". . . 2", ". 9", ". . . . 3", "4"}, {0, 0}, {0, 0});
    // Targets are taken from the back of the vector, so the expected events run through it in
    // reverse.
    plan = std::vector<TPoint>{{1, 1}, {4, 2}, {0, 3}, {3, 0}};
    std::optional<QString> failure;
    std::size_t sentBeforeFailure = 0;
    // The four round trips take 6, 6, 12 and 4 moves, 28 in all, so the limit of 100 is reached
    // only if the plan never runs out.
    for (int i = 0; i < 100 && !failure; ++i) {
        sentBeforeFailure = server.attempts.size();
        failure = failureOfStep(true);
    }
    EXPECT_EQ(failure, PlanUsedUpText);
    EXPECT_EQ(server.attempts.size(), sentBeforeFailure);
    EXPECT_EQ(server.events,
              (std::vector<std::string>{"picks 3,0", "delivers", "picks 0,3", "delivers",
                                        "picks 4,2", "delivers", "picks 1,1", "delivers"}));
    EXPECT_EQ(server.state.PlayerPos, server.state.HomePos);
    EXPECT_EQ(phase, apChooseTarget);
    EXPECT_FALSE(path);
    EXPECT_EQ(plan, std::vector<TPoint>{});
}

TEST_F(AutopilotStepperTest, TheDeepModeWalksToAPlannedCellThatHoldsNoTreasureAnyMore)
{
    setGame({". . 7"}, {0, 0}, {0, 0});
    // The planned cell is empty and the 7 at (2, 0) is not in the plan; the deep mode makes the
    // round trip all the same and never turns to the 7.
    plan = std::vector<TPoint>{{0, 2}};
    for (int i = 0; i < 4; ++i)
        stepper.step(true);
    EXPECT_EQ(server.attempts, (Walk{dolu, dolu, nahoru, nahoru}));
    EXPECT_EQ(failureOfStep(true), PlanUsedUpText);
}

TEST_F(AutopilotStepperTest, ADeepStepThatCannotStartChangesNothingButTheWalk)
{
    const struct
    {
        const char *name;
        std::optional<std::vector<TPoint>> plan;
        QString failure;
    } cases[] = {
        {"a walled-in target", std::vector<TPoint>{{0, 1}, {3, 0}}, PathNotFoundText},
        {"an empty plan", std::vector<TPoint>{}, PlanUsedUpText},
        {"no search yet", std::nullopt, NoPlanText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGame({". . X 5 X", ". . X X"}, {0, 0}, {0, 0});
        plan = c.plan;
        // Starts as an empty walk so that its removal by the failing step can be seen.
        path = Walk{};
        // The second attempt has to fail in the same way. The walled-in (3, 0) stays at the back
        // of the plan, and (0, 1), which could be reached, is not tried in its place.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(failureOfStep(true), c.failure);
            EXPECT_TRUE(server.attempts.empty());
            EXPECT_EQ(phase, apChooseTarget);
            EXPECT_FALSE(path);
            EXPECT_EQ(plan, c.plan);
        }
    }
}

} // namespace
