/*
 * Calls handleRequest() directly with a path and a query, with no process or network between. The
 * GameStore passed in holds all state from one call to the next: /start adds a game under the next
 * id, and /tah moves the game its id names. Equal settings give equal games in separate stores, so
 * a reply from one can be compared with a reply from another.
 */
#include "game/replyreader.h"
#include "server/gamestore.h"
#include "server/requesthandler.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace server;

// Seed 7, 100 moves, 10 treasures and a rival.
constexpr GameSettings Settings{7, 100, 10, true};

QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

struct BadRequestCase
{
    const char *path;
    // Without the question mark, and still percent-encoded.
    const char *query;
    int status;
    const char *body;
};

TEST(RequestHandler, AnswersBadRequestsWithAReason)
{
    GameStore store(Settings);
    // Game 1 exists, so an error for id=1 below comes from the rest of the request.
    handleRequest(store, "/start", "");
    // Paths and parameter names must match exactly, including case, and a repeated parameter is
    // refused even when both values agree. A missing id is reported before a missing pohyb.
    // 2147483648 is one more than a 32-bit signed number holds and is no valid id, while
    // 2147483647 is valid but names no game. "0002" is read as a number, so the reply says 2. The
    // escapes are a space (%20), an incomplete one (%4) and a zero byte (%00), which must not hide
    // the L after it.
    const BadRequestCase cases[] = {
        {"/", "", 404, "Nenalezeno.\n"},
        {"/nic", "id=1&pohyb=L", 404, "Nenalezeno.\n"},
        {"/START", "", 404, "Nenalezeno.\n"},
        {"/start/", "", 404, "Nenalezeno.\n"},
        {"/tah/", "id=1&pohyb=L", 404, "Nenalezeno.\n"},
        {"", "", 404, "Nenalezeno.\n"},
        {"/tah", "", 200, "Chyba: chybí parametr id.\n"},
        {"/tah", "pohyb=L", 200, "Chyba: chybí parametr id.\n"},
        {"/tah", "ID=1&pohyb=L", 200, "Chyba: chybí parametr id.\n"},
        {"/tah", "id=1", 200, "Chyba: chybí parametr pohyb.\n"},
        {"/tah", "id=1&id=1&pohyb=L", 200, "Chyba: parametr id je uveden vícekrát.\n"},
        {"/tah", "id=1&pohyb=L&pohyb=L", 200, "Chyba: parametr pohyb je uveden vícekrát.\n"},
        {"/tah", "id&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=0&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=-1&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=+1&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=%201&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=1x&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=$1&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=2147483648&pohyb=L", 200, "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=99999999999999999999&pohyb=L", 200,
         "Chyba: id hry musí být kladné celé číslo.\n"},
        {"/tah", "id=1&pohyb=", 200, "Chyba: pohyb musí být L, P, D nebo N.\n"},
        {"/tah", "id=1&pohyb=l", 200, "Chyba: pohyb musí být L, P, D nebo N.\n"},
        {"/tah", "id=1&pohyb=LL", 200, "Chyba: pohyb musí být L, P, D nebo N.\n"},
        {"/tah", "id=1&pohyb=%4", 200, "Chyba: pohyb musí být L, P, D nebo N.\n"},
        {"/tah", "id=1&pohyb=%00L", 200, "Chyba: pohyb musí být L, P, D nebo N.\n"},
        {"/tah", "id=2&pohyb=L", 200, "Chyba: hra 2 neexistuje.\n"},
        {"/tah", "id=2147483647&pohyb=N", 200, "Chyba: hra 2147483647 neexistuje.\n"},
        {"/tah", "id=0002&pohyb=N", 200, "Chyba: hra 2 neexistuje.\n"},
    };
    for (const BadRequestCase &c : cases) {
        SCOPED_TRACE(std::string(c.path) + "?" + c.query);
        const HttpReply reply = handleRequest(store, c.path, c.query);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        // Mistakes in a move come with status 200, because the client reads the reason from the
        // text; it must take each of them for an error.
        if (c.status == 200) {
            TGameState state;
            EXPECT_EQ(applyReply(state, text(reply.body)).outcome, ReplyOutcome::Error);
        }
    }
}

// The first letter that game 1 of a fresh store accepts.
std::string acceptedLetter()
{
    // Which way is free depends on the board, so the letters are tried in turn. Each gets a new
    // store, so that the accepted one is known to work as the very first move.
    for (const char *letter : {"L", "P", "D", "N"}) {
        GameStore store(Settings);
        handleRequest(store, "/start", "");
        TGameState state;
        const std::string body =
            handleRequest(store, "/tah", std::string("id=1&pohyb=") + letter).body;
        if (applyReply(state, text(body)).outcome == ReplyOutcome::Normal)
            return letter;
    }
    // Empty if each letter was refused; the caller has to check this before using the first
    // character.
    return {};
}

// Each query moves game 1 of a fresh store, and so must give the reply of the plain one.
TEST(RequestHandler, ReadsTheParametersInAnyOrderSpellingAndCompany)
{
    const std::string letter = acceptedLetter();
    ASSERT_FALSE(letter.empty());
    GameStore plainStore(Settings);
    const std::string plainStart = handleRequest(plainStore, "/start", "").body;
    const std::string plainMove = handleRequest(plainStore, "/tah", "id=1&pohyb=" + letter).body;

    constexpr char Hex[] = "0123456789abcdef";
    // Writes the letter as an escape with lower-case digits: 'L' is 0x4C, so the high half gives
    // '4', the low half 12 gives 'c', and the result is "%4c".
    const std::string escaped{'%', Hex[letter[0] >> 4], Hex[letter[0] & 15]};
    // Covers swapped order, a leading zero, escaped names and values, an unknown parameter, empty
    // parts between the & signs and a name without a value.
    for (const std::string &query :
         {"pohyb=" + letter + "&id=1", "id=01&pohyb=" + letter, "%69%64=%31&pohyb=" + escaped,
          "id=1&pohyb=" + letter + "&jazyk=cs", "&&id=1&&pohyb=" + letter + "&",
          "x&id=1&pohyb=" + letter}) {
        SCOPED_TRACE(query);
        GameStore store(Settings);
        // /start ignores its query. The equal board also makes the comparison of the moves
        // meaningful.
        EXPECT_EQ(handleRequest(store, "/start", "cokoliv=1").body, plainStart);
        const HttpReply reply = handleRequest(store, "/tah", query);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, plainMove);
    }
}

TEST(RequestHandler, StartsGamesWithNewPositiveIds)
{
    GameStore store(Settings);
    // Ids count from 1 in each store, and a new state each time keeps one reply from filling in
    // for another.
    for (std::int32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const HttpReply reply = handleRequest(store, "/start", "");
        EXPECT_EQ(reply.status, 200);
        TGameState state;
        ASSERT_EQ(applyReply(state, text(reply.body)).outcome, ReplyOutcome::Normal);
        EXPECT_EQ(state.GameId, id);
        EXPECT_EQ(state.MovesLeft, 100);
        // Both players begin on their homes.
        EXPECT_EQ(state.PlayerPos, state.HomePos);
        EXPECT_EQ(state.RivalPos, state.RivalHomePos);
        EXPECT_TRUE(state.HasRival);
        EXPECT_EQ(state.Carried, 0);
        EXPECT_EQ(state.Delivered, 0);
    }
}

TEST(RequestHandler, DropsTheOldestGameWhenTheThousandAndFirstStarts)
{
    GameStore store(Settings);
    for (std::size_t i = 0; i < GameStore::Capacity; ++i)
        handleRequest(store, "/start", "");
    // Game 1 must still be there with the store full. The move itself may be refused by a wall or
    // the edge, so only the message about a missing game is ruled out.
    EXPECT_NE(handleRequest(store, "/tah", "id=1&pohyb=N").body, "Chyba: hra 1 neexistuje.\n");

    handleRequest(store, "/start", "");
    // Game 1 was moved just before and is dropped all the same: the order of starting counts, not
    // the last use.
    EXPECT_EQ(handleRequest(store, "/tah", "id=1&pohyb=N").body, "Chyba: hra 1 neexistuje.\n");
    // Just one game made way: the next oldest and the two newest are still found.
    for (const char *query : {"id=2&pohyb=N", "id=1000&pohyb=N", "id=1001&pohyb=N"}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(handleRequest(store, "/tah", query).body.ends_with("neexistuje.\n"));
    }
}

TEST(RequestHandler, AnswersEveryMoveAfterTheEndWithTheSameResult)
{
    // With a single move, the first one accepted ends the game.
    GameStore store({7, 1, 10, false});
    handleRequest(store, "/start", "");
    std::string first;
    // A refused move does not use up the one move, so letters are tried until the game ends. If
    // none ends it, the last refusal is left in first and the assertion below shows it.
    for (const char *letter : {"L", "P", "D", "N"}) {
        first = handleRequest(store, "/tah", std::string("id=1&pohyb=") + letter).body;
        if (first.starts_with("Konec hry"))
            break;
    }
    ASSERT_TRUE(first.starts_with("Konec hry: došly tahy. Odneseno: 0.")) << first;
    // The letters refused before the end are among these: once the game is over, the result comes
    // before any check of the move.
    for (const char *letter : {"L", "P", "D", "N"})
        EXPECT_EQ(handleRequest(store, "/tah", std::string("id=1&pohyb=") + letter).body, first);
}

} // namespace
