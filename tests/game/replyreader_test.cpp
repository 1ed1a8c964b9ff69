/*
 * Feeds server replies to applyReply and compares the whole game state afterwards. A well-formed
 * first reply is built as a list of lines, and firstState holds the state it must produce. Later
 * tests start from that state, change one or more lines of the reply, and apply the same change by
 * hand to an expected copy, so any field touched by mistake shows up. The outcome tells a normal
 * reply, a game over, an error and a reply abandoned at a fault apart.
 */
#include "game/replyreader.h"
#include "support/printers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Joins without a break after the last line, so a test that needs one adds it itself.
QString joined(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Row 0 holds the home, a wall and two treasures; row 9 the rival's home.
QStringList firstReplyLines()
{
    // The list index is the line number in the reply: 0 the game id, 1 the moves left, 2 to 11 the
    // board rows 0 to 9, 12 the player and 13 the rival. A row is 20 characters, two for each
    // cell.
    QStringList lines{QStringLiteral("12"), QStringLiteral("100")};
    lines << QStringLiteral("+ . X  5. . . . . 30");
    for (int y = 1; y < 9; ++y)
        lines << QStringLiteral(". . . . . . . . . . ");
    lines << QStringLiteral(". . . . . . . . . -1");
    lines << QStringLiteral("3 4 7 11") << QStringLiteral("9 8 1 2");
    return lines;
}

// Must stay in step with firstReplyLines: a changed line there needs the matching field here.
// Board is indexed [x][y], and positions are one less than the numbers sent, so "3 4" becomes {2,
// 3}.
TGameState firstState()
{
    TGameState state;
    state.Board[2][0].Kind = TCellKind::ckWall;
    state.Board[3][0] = {TCellKind::ckTreasure, 5};
    state.Board[9][0] = {TCellKind::ckTreasure, 30};
    state.GameId = 12;
    state.MovesLeft = 100;
    state.PlayerPos = {2, 3};
    state.Carried = 7;
    state.Delivered = 11;
    state.HomePos = {0, 0};
    state.RivalPos = {8, 7};
    state.RivalCarried = 1;
    state.RivalDelivered = 2;
    // Row 9 ends in "-1", which marks the rival's home and is not a treasure of value -1.
    state.RivalHomePos = {9, 9};
    state.HasRival = true;
    return state;
}

TEST(ReplyReader, FillsEveryFieldFromANormalReply)
{
    TGameState state;
    const ReplyResult result = applyReply(state, joined(firstReplyLines()));
    EXPECT_EQ(result.outcome, ReplyOutcome::Normal);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(state, firstState());
}

// A reply applied on top of firstState, with the difference it must make. An expectedChange that
// does nothing means the state must come out equal to firstState.
struct SecondReplyCase
{
    const char *name;
    QString reply;
    ReplyOutcome outcome;
    std::function<void(TGameState &)> expectedChange; // applied to the first reply's state
};

// Gives the first reply with some lines edited. The callback may also shorten or extend the list,
// as the cases with missing or surplus lines do.
QString firstWith(const std::function<void(QStringList &)> &change)
{
    QStringList lines = firstReplyLines();
    change(lines);
    return joined(lines);
}

void homesReset(TGameState &s)
{
    s.HomePos = NoPoint;
    s.RivalHomePos = NoPoint;
}

// Each reply follows the first one on the same state: the board is never cleared, and
// a fault keeps every assignment made before it and none after.
TEST(ReplyReader, AppliesAReplyUpToItsFirstFault)
{
    const SecondReplyCase cases[] = {
        {"empty body", QString(), ReplyOutcome::Stopped, [](TGameState &) {}},
        {"a NUL first cuts the reply to nothing", QChar(u'\0') + joined(firstReplyLines()),
         ReplyOutcome::Stopped, [](TGameState &) {}},
        {"line breaks only", QStringLiteral("\r\n\n\r"), ReplyOutcome::Stopped,
         [](TGameState &) {}},
        {"line 0 with a trailing blank", firstWith([](QStringList &l) { l[0] = "13 "; }),
         ReplyOutcome::Stopped, homesReset},
        {"game over with a leading blank", firstWith([](QStringList &l) { l[0] = " Konec hry"; }),
         ReplyOutcome::Stopped, homesReset},
        {"game over in lower case", firstWith([](QStringList &l) { l[0] = "konec hry"; }),
         ReplyOutcome::Stopped, homesReset},
        {"byte-order mark before the id",
         firstWith([](QStringList &l) { l[0] = QChar(0xFEFF) + l[0]; }), ReplyOutcome::Stopped,
         homesReset},
        {"moves left not a number", firstWith([](QStringList &l) {
             // The id is stored before the moves are parsed, so 14 survives although "1.5" stops
             // the reading and leaves the moves at 100.
             l[0] = "14";
             l[1] = "1.5";
         }),
         ReplyOutcome::Stopped,
         [](TGameState &s) {
             homesReset(s);
             s.GameId = 14;
         }},
        {"row 4 of 18 characters", firstWith([](QStringList &l) {
             // Rows 0 to 3 are complete and get applied. Row 4 has nine full tokens, which become
             // walls, and stops the reading at cell 9, where no character is left.
             l[1] = "99";
             l[2] = " 5. . . . . . . . . ";
             l[6] = "X X X X X X X X X ";
         }),
         ReplyOutcome::Stopped,
         [](TGameState &s) {
             // Row 0 no longer carries the home mark, and row 9 with the rival's is not reached,
             // so both homes stay reset.
             s.HomePos = NoPoint;
             s.RivalHomePos = NoPoint;
             s.MovesLeft = 99;
             s.Board[0][0] = {TCellKind::ckTreasure, 5};
             // Setting just Kind is deliberate: a cell that turns empty keeps its Value, here 5
             // for cell (3, 0) and 30 for cell (9, 0).
             s.Board[2][0].Kind = TCellKind::ckEmpty;
             s.Board[3][0].Kind = TCellKind::ckEmpty;
             s.Board[9][0].Kind = TCellKind::ckEmpty;
             for (int x = 0; x < 9; ++x)
                 s.Board[x][4].Kind = TCellKind::ckWall;
         }},
        {"row of 19 characters gives cell 9 a one-character token",
         firstWith([](QStringList &l) { l[11] = ". . . . . . . . . X"; }), ReplyOutcome::Normal,
         [](TGameState &s) {
             // The X takes the place of the "-1" that marked the rival's home.
             s.RivalHomePos = NoPoint;
             s.Board[9][9].Kind = TCellKind::ckWall;
         }},
        {"twelve lines", firstWith([](QStringList &l) { l.resize(12); }), ReplyOutcome::Stopped,
         [](TGameState &) {}},
        {"player line with x and y only", firstWith([](QStringList &l) { l[12] = "3 5"; }),
         ReplyOutcome::Stopped,
         [](TGameState &s) {
             s.PlayerPos = {2, 4};
         }},
        {"player line with a bad y", firstWith([](QStringList &l) { l[12] = "3 y 1 1"; }),
         ReplyOutcome::Stopped, [](TGameState &) {}},
        {"player line without delivered", firstWith([](QStringList &l) { l[12] = "1 1 4"; }),
         ReplyOutcome::Stopped,
         [](TGameState &s) {
             // Position and carried are stored before the missing fourth token is noticed;
             // Delivered keeps its 11.
             s.PlayerPos = {0, 0};
             s.Carried = 4;
         }},
        {"player outside the board", firstWith([](QStringList &l) { l[12] = "0 11 0 0"; }),
         ReplyOutcome::Normal,
         [](TGameState &s) {
             // The reader makes no range check here: 0 and 11 become -1 and 10. Code that uses
             // PlayerPos as an index has to check it first.
             s.PlayerPos = {-1, 10};
             s.Carried = 0;
             s.Delivered = 0;
         }},
        {"an unmatched quote in the player line takes in the rival line",
         firstWith([](QStringList &l) { l[12] = "  4   2  0 3 junk 'x"; }), ReplyOutcome::Normal,
         [](TGameState &s) {
             // Repeated blanks count as one separator and tokens after the fourth are ignored. The
             // open quote swallows the line break and the rival's line, so 13 lines remain and the
             // rival is gone.
             s.PlayerPos = {3, 1};
             s.Carried = 0;
             s.Delivered = 3;
             s.HasRival = false;
             s.RivalPos = NoPoint;
         }},
        {"tab does not separate tokens", firstWith([](QStringList &l) { l[12] = "4\t2 0 3"; }),
         ReplyOutcome::Stopped, [](TGameState &) {}},
        {"thirteen lines: no rival", firstWith([](QStringList &l) { l.resize(13); }),
         ReplyOutcome::Normal,
         [](TGameState &s) {
             // RivalCarried and RivalDelivered keep their old values, so they mean something only
             // while HasRival is true.
             s.HasRival = false;
             s.RivalPos = NoPoint;
         }},
        {"bad rival line", firstWith([](QStringList &l) { l[13] = "2 x 0 0"; }),
         ReplyOutcome::Stopped, [](TGameState &) {}},
        {"lines after the rival are ignored", firstWith([](QStringList &l) {
             l[13] = "1 2 3 4";
             l << "junk"
               << "'"
               << "7";
         }),
         ReplyOutcome::Normal,
         [](TGameState &s) {
             s.RivalPos = {0, 1};
             s.RivalCarried = 3;
             s.RivalDelivered = 4;
         }},
        {"the last home mark wins", firstWith([](QStringList &l) {
             // Home marks now stand at (0, 0), (2, 3) and (2, 5), and the one read last stays. The
             // "+5" at (8, 3) is a number and so a treasure. The "- " at (6, 5) is overridden by
             // the "-1" in row 9.
             l[5] = ". . + . . . . . +5. ";
             l[7] = ". . ++. . . - . . . ";
         }),
         ReplyOutcome::Normal,
         [](TGameState &s) {
             s.HomePos = {2, 5};
             s.Board[8][3] = {TCellKind::ckTreasure, 5};
         }},
        {"blank lines and bare LF and CR between lines",
         QStringLiteral("\n\n") + firstReplyLines().join(QStringLiteral("\n\r\r\n")) +
             QStringLiteral("\r\n"),
         ReplyOutcome::Normal, [](TGameState &) {}},
    };
    for (const SecondReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies start afresh for each case, so one reply's leftovers can't hide or cause a
        // difference in the next.
        TGameState state = firstState();
        TGameState expected = firstState();
        c.expectedChange(expected);
        const ReplyResult result = applyReply(state, c.reply);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_EQ(state, expected);
    }
}

TEST(ReplyReader, GameOverSetsOnlyTheGameIdAndReportsLineZero)
{
    TGameState state = firstState();
    const ReplyResult result =
        applyReply(state, QStringLiteral("\r\nKonec hry, ziskali jste 40 bodu\r\n5\r\n"));
    TGameState expected = firstState();
    expected.GameId = -1;
    EXPECT_EQ(result.outcome, ReplyOutcome::GameOver);
    EXPECT_EQ(result.message, QStringLiteral("Konec hry, ziskali jste 40 bodu"));
    EXPECT_EQ(state, expected);
}

TEST(ReplyReader, ErrorChangesNothingAndReportsLineZero)
{
    struct Case
    {
        QString reply;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("Chyba: neplatny tah\r\n12"), QStringLiteral("Chyba: neplatny tah")},
        {QStringLiteral("Chybaaa"), QStringLiteral("Chybaaa")},
        {QStringLiteral("Chyba 'tahu\r\n12\r\n100"), QStringLiteral("Chyba 'tahu\r\n12\r\n100")},
        {QStringLiteral("Chyba 'a\r\nb' c\r\n12"), QStringLiteral("Chyba 'a\r\nb' c")},
        {QStringLiteral("Chyba \u010Dtverce\r\n"), QStringLiteral("Chyba \u010Dtverce")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        TGameState state = firstState();
        const ReplyResult result = applyReply(state, c.reply);
        EXPECT_EQ(result.outcome, ReplyOutcome::Error);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(state, firstState());
    }
    TGameState state = firstState();
    // One letter short of either keyword, the text falls through to the id parser and stops there.
    EXPECT_EQ(applyReply(state, QStringLiteral("Chyb")).outcome, ReplyOutcome::Stopped);
    EXPECT_EQ(applyReply(state, QStringLiteral("Konec hr")).outcome, ReplyOutcome::Stopped);
}

// Each token is placed in cell (9, 9), the last one read, so a home mark in it overrides an
// earlier one. No token here is a fault: one that fits no rule leaves the cell as it was.
TEST(ReplyReader, CellTokensFollowTheFirstRuleThatApplies)
{
    struct Case
    {
        QString token;
        TCell expected; // cell (9, 9) held a treasure of value 77 before
        bool home = false;
        bool rivalHome = false;
    };
    const TCell before{TCellKind::ckTreasure, 77};
    // The order shows in the overlaps. "-1" is the rival's home, yet "-5" is a number; "+5" and
    // "X1" are numbers before they are a home or a wall. "$A" reads as hexadecimal 10. A trailing
    // blank spoils a number, so "5 " changes nothing.
    const Case cases[] = {
        {QStringLiteral(" 5"), {TCellKind::ckTreasure, 5}},
        {QStringLiteral("05"), {TCellKind::ckTreasure, 5}},
        {QStringLiteral("+5"), {TCellKind::ckTreasure, 5}},
        {QStringLiteral("-5"), {TCellKind::ckTreasure, -5}},
        {QStringLiteral("$A"), {TCellKind::ckTreasure, 10}},
        {QStringLiteral("x1"), {TCellKind::ckTreasure, 1}},
        {QStringLiteral("X1"), {TCellKind::ckTreasure, 1}},
        {QStringLiteral(" 0"), {TCellKind::ckTreasure, 0}},
        {QStringLiteral("5 "), before},
        {QStringLiteral("  "), before},
        {QStringLiteral("x."), before},
        {QStringLiteral("T?"), before},
        {QStringLiteral("-1"), {TCellKind::ckEmpty, 77}, false, true},
        {QStringLiteral("- "), {TCellKind::ckEmpty, 77}, false, true},
        {QStringLiteral("+ "), {TCellKind::ckEmpty, 77}, true},
        {QStringLiteral("++"), {TCellKind::ckEmpty, 77}, true},
        {QStringLiteral(". "), {TCellKind::ckEmpty, 77}},
        {QStringLiteral(".."), {TCellKind::ckEmpty, 77}},
        {QStringLiteral("X "), {TCellKind::ckWall, 77}},
        {QStringLiteral("XX"), {TCellKind::ckWall, 77}},
        {QStringLiteral("9"), {TCellKind::ckTreasure, 9}},
        {QStringLiteral("+"), {TCellKind::ckEmpty, 77}, true},
        {QStringLiteral("\u010D."), before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        TGameState state = firstState();
        state.Board[9][9] = before;
        QStringList lines = firstReplyLines();
        // Nine full cells take 18 characters; a one-character token makes the row 19 long, which
        // is still accepted.
        lines[11] = QStringLiteral(". . . . . . . . . ") + c.token;
        EXPECT_EQ(applyReply(state, joined(lines)).outcome, ReplyOutcome::Normal);
        EXPECT_EQ(state.Board[9][9], c.expected);
        EXPECT_EQ(state.HomePos, (c.home ? TPoint{9, 9} : TPoint{0, 0}));
        EXPECT_EQ(state.RivalHomePos, (c.rivalHome ? TPoint{9, 9} : NoPoint));
    }
}

TEST(ReplyReader, CellsOfLaterRepliesKeepOldValues)
{
    TGameState state = firstState();
    QStringList lines = firstReplyLines();
    lines[2] = QStringLiteral("+ . X . . . . . . ??");
    ASSERT_EQ(applyReply(state, joined(lines)).outcome, ReplyOutcome::Normal);
    EXPECT_EQ(state.Board[3][0], (TCell{TCellKind::ckEmpty, 5}));
    EXPECT_EQ(state.Board[9][0], (TCell{TCellKind::ckTreasure, 30}));
}

} // namespace
