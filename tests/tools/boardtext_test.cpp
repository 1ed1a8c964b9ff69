/*
 * Checks the text drawing of a game position, plain and in terminal colours. The position comes
 * from a reply passed through applyReply(), so these tests also depend on the reply reader. The
 * plain form is compared as a whole, the coloured one by fragments.
 */
#include "match/boardtext.h"

#include "game/replyreader.h"

#include <gtest/gtest.h>

namespace {

// Home at (0, 0), the rival's home at (9, 9), treasures of 7 and 12, a wall at (5, 0); the
// player stands at (1, 1), the rival on the treasure of 12 at (2, 1).
TGameState knownState()
{
    QString reply = QStringLiteral("3\n42\n");
    reply += QStringLiteral("++ 7......XX........\n");
    reply += QStringLiteral("....12..............\n");
    for (int y = 2; y < 9; ++y)
        reply += QStringLiteral("....................\n");
    reply += QStringLiteral("..................--\n");
    // Positions count from one in the reply: 2 2 is (1, 1) and 3 2 is (2, 1). The load and the
    // delivered total follow, 5 and 30 for the player.
    reply += QStringLiteral("2 2 5 30\n3 2 0 4\n");
    TGameState state;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(applyReply(state, reply).outcome, ReplyOutcome::Normal);
    return state;
}

TEST(BoardText, WritesCellsCountersAndTheMovePlainly)
{
    const TGameState state = knownState();
    const std::string expected =
        "++ 7......XX........\n"
        "..@@&&..............\n"
        "....................\n"
        "....................\n"
        "....................\n"
        "....................\n"
        "....................\n"
        "....................\n"
        "....................\n"
        "..................--\n"
        "@@ hráč   && soupeř   @& oba na jednom poli   ++ domov\n"
        "-- domov soupeře   XX zeď   12 poklad a jeho cena   .. volné pole\n"
        "Nese: 5  Odneseno: 30  Tahů celkem: 100  Tahů zbývá: 42\n"
        "Tah: dolů\n";
    // The total of 100 is passed in, while the 42 moves left come from the state. The rival's mark
    // hides the treasure of 12 beneath it.
    EXPECT_EQ(boardText({state, 100, TMove::dolu, ""}, false), expected);
}

TEST(BoardText, NamesTheStartAndAddsTheServersLine)
{
    TGameState state = knownState();
    // With both on (1, 1) the cell reads @&, and the 12 that the rival covered shows again.
    state.RivalPos = state.PlayerPos;
    const std::string text = boardText({state, 42, std::nullopt, "Konec hry: došly tahy."}, false);
    EXPECT_NE(text.find("\n..@&12..............\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("Tah: start\nKonec hry: došly tahy.\n")) << text;
}

TEST(BoardText, ColoursEachCellAndResetsAfterIt)
{
    const std::string text = boardText({knownState(), 100, TMove::dolu, ""}, true);
    // A treasure of one digit is padded to two columns, and the padding lies inside the colour.
    EXPECT_TRUE(text.starts_with("\x1b[32m++\x1b[0m\x1b[1;33m 7\x1b[0m\x1b[2m..\x1b[0m"));
    EXPECT_NE(text.find("\x1b[90mXX\x1b[0m"), std::string::npos);
    EXPECT_NE(text.find("\x1b[1;36m@@\x1b[0m\x1b[1;31m&&\x1b[0m"), std::string::npos);
    EXPECT_NE(text.find("\x1b[31m--\x1b[0m\n"), std::string::npos);
    // The legend shows each token in the board's own colour.
    EXPECT_NE(text.find("\n\x1b[1;36m@@\x1b[0m hráč   \x1b[1;31m&&\x1b[0m soupeř"),
              std::string::npos);
    EXPECT_NE(text.find("\x1b[1;33m12\x1b[0m poklad a jeho cena"), std::string::npos);
}

} // namespace
