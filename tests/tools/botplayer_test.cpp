/*
 * Checks both directions of the exchange with a bot: a reply goes out behind a count of its lines,
 * and an answer line comes back as a move or as nothing.
 */
#include "match/botplayer.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

TEST(BotPlayer, FramesEachReplyByItsCountOfLinesAndKeepsItsBytes)
{
    const struct
    {
        QByteArray body;
        std::string framed;
    } cases[] = {
        {"Chyba: v cestě je zeď.\n", "1\nChyba: v cestě je zeď.\n"},
        {"3\n100\n", "2\n3\n100\n"},
        // A last line without its line feed gets one; carriage returns and blanks stay.
        {"a\r\n\n b ", "3\na\r\n\n b \n"},
        {"", "0\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.body.toStdString());
        EXPECT_EQ(frameReply(row.body), row.framed);
    }
}

TEST(BotPlayer, ReadsOneMoveLetterPerLine)
{
    // Blanks and a carriage return around the letter are ignored; lower case, a second letter or
    // an empty line gives no move.
    const struct
    {
        const char *line;
        std::optional<TMove> move;
    } cases[] = {
        {"L", TMove::doleva},    {"P", TMove::doprava}, {"D\r", TMove::dolu},
        {" N\t", TMove::nahoru}, {"", std::nullopt},    {"l", std::nullopt},
        {"LP", std::nullopt},    {"L P", std::nullopt}, {"doleva", std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(readBotAnswer(row.line), row.move);
    }
}

} // namespace
