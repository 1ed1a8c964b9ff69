/*
 * Pins down which boards a GameStore deals for a given seed. Start replies are compared without
 * their id line, either with the first reply of a second store or with stored hashes. The order of
 * the start calls matters, as each one moves the store on to its next board.
 */
#include "server/gamestore.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace server;

// A start reply without its first line, the game id.
std::string afterId(const std::string &reply)
{
    // Without a line feed, find gives npos, npos + 1 wraps to 0 and the whole reply comes back.
    return reply.substr(reply.find('\n') + 1);
}

std::string hashPrefix(const std::string &text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .left(16)
        .toStdString();
}

TEST(GameStore, TheNthStartDealsTheFirstBoardOfTheSeedNMinusOneFurther)
{
    for (const bool withRival : {false, true}) {
        SCOPED_TRACE(withRival ? "with a rival" : "alone");
        GameStore store({40, 60, 12, withRival});
        for (std::uint64_t n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            const std::string reply = store.start();
            EXPECT_TRUE(reply.starts_with(std::to_string(n) + "\n60\n")) << reply;
            // For n = 3 the seed is 40 + 3 - 1 = 42, whose first board must equal the third one
            // dealt from 40.
            GameStore alone({40 + n - 1, 60, 12, withRival});
            EXPECT_EQ(afterId(reply), afterId(alone.start()));
        }
    }
    // The seeds wrap round past the largest.
    GameStore last({std::numeric_limits<std::uint64_t>::max(), 100, 10, false});
    // This start uses up the largest seed, so the next one must deal the board of seed 0.
    last.start();
    GameStore zero({0, 100, 10, false});
    EXPECT_EQ(afterId(last.start()), afterId(zero.start()));
}

// The boards that the published figures were played on: games 1 to 5 from seed 1.
TEST(GameStore, DealsThePublishedBoardsOfSeedOne)
{
    const struct
    {
        bool withRival;
        const char *hashes[5];
    } cases[] = {
        {false,
         {"8d39174d6b185b32", "768d752e179e456f", "40aad9f7843fce09", "44a18248bd1e1df3",
          "ee8c98e7b544175a"}},
        {true,
         {"31c08cd84a6a55e0", "9326c3804b7c2c8d", "4278c4294ba8dbca", "05ad2ccb9ac4aade",
          "5aeb61983625440f"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.withRival ? "with a rival" : "alone");
        GameStore store({1, 100, 10, row.withRival});
        for (const char *hash : row.hashes)
            EXPECT_EQ(hashPrefix(afterId(store.start())), hash);
    }
}

} // namespace
