/*
 * Checks that the start and move URLs are plain concatenations of host, port and, for a move, the
 * game id and a direction letter. Blanks, slashes and accented letters in the host pass through
 * unescaped, and ports and ids are written as signed decimals, with zero and negative values
 * accepted.
 */
#include "game/gamerequests.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Qt::StringLiterals;

TEST(GameRequests, StartUrlKeepsTheHostTextUnchanged)
{
    struct Case
    {
        const char *name;
        QString host;
        std::int32_t port;
        QString expected;
    };
    const Case cases[] = {
        {"plain", "localhost", 1, "http://localhost:1/start"},
        {"blanks kept", " my host ", 8080, "http:// my host :8080/start"},
        {"empty host", "", 0, "http://:0/start"},
        {"not escaped", u"hráč/x:y"_s, 80, u"http://hráč/x:y:80/start"_s},
        {"negative port", "localhost", -5, "http://localhost:-5/start"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startUrl(c.host, c.port), c.expected);
    }
}

TEST(GameRequests, MoveUrlCarriesTheIdAndTheMoveLetter)
{
    struct Case
    {
        std::int32_t gameId;
        TMove move;
        QString expected;
    };
    // The rows pair each direction with its letter and take the id to both ends of the 32-bit
    // range.
    const Case cases[] = {
        {-1, TMove::nahoru, "http://h:7/tah?id=-1&pohyb=N"},
        {0, TMove::doleva, "http://h:7/tah?id=0&pohyb=L"},
        {INT32_MAX, TMove::doprava, "http://h:7/tah?id=2147483647&pohyb=P"},
        {INT32_MIN, TMove::dolu, "http://h:7/tah?id=-2147483648&pohyb=D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gameId);
        EXPECT_EQ(moveUrl("h", 7, c.gameId, c.move), c.expected);
    }
    EXPECT_EQ(moveUrl(" a b ", -1, 42, TMove::dolu), "http:// a b :-1/tah?id=42&pohyb=D");
}
