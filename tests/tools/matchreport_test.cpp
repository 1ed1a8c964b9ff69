/*
 * Checks how finished games are summed up and printed. summarize turns the results and the seconds
 * spent into one summary, which matchTable and matchJson then take together with the games. The
 * results are built by hand instead of being played, so the expected figures can be worked out
 * from the numbers in the tests.
 */
#include "match/matchreport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>

namespace {

// A reason is set for gameOver only, and optimum is left untouched, so a test that needs one adds
// it itself.
GameResult game(std::int32_t moves, std::int32_t delivered, GameEnding ending)
{
    GameResult result;
    result.gameId = 1;
    result.moves = moves;
    result.delivered = delivered;
    result.ending = ending;
    result.reason = ending == GameEnding::gameOver ? QStringLiteral("Konec hry") : QString();
    return result;
}

// Shared by several tests, and the order matters: index 2 is the failed game, whose zeros still
// count in the mean and the minimum.
const std::vector<GameResult> Games{game(30, 10, GameEnding::gameOver),
                                    game(50, 4, GameEnding::nothingToFetch),
                                    game(0, 0, GameEnding::failure)};

TEST(MatchReport, SummarizesTheRunsMovesDeliveriesAndTime)
{
    const MatchSummary summary = summarize(Games, 2.0);
    EXPECT_EQ(summary.games, 3u);
    // The mean is (10 + 4 + 0) / 3; the moves are 30 + 50 + 0 = 80, which over 2 seconds makes 40
    // a second.
    EXPECT_DOUBLE_EQ(summary.deliveredMean, 14.0 / 3);
    EXPECT_EQ(summary.deliveredMin, 0);
    EXPECT_EQ(summary.deliveredMax, 10);
    EXPECT_EQ(summary.moves, 80);
    EXPECT_DOUBLE_EQ(summary.seconds, 2.0);
    EXPECT_DOUBLE_EQ(summary.movesPerSecond, 40.0);
}

TEST(MatchReport, GivesTheShareOfTheOptimumOverTheGamesThatHaveOne)
{
    const auto withOptimum = [](std::int32_t delivered, std::optional<std::int32_t> optimum) {
        GameResult result = game(20, delivered, GameEnding::gameOver);
        result.optimum = optimum;
        return result;
    };
    // The share divides the sums: (30 + 9) / (40 + 10) = 0.78, where a mean of the two ratios
    // would give 0.825. The game with 99 delivered but no optimum counts on neither side.
    const struct
    {
        const char *name;
        std::vector<GameResult> games;
        double mean;
        double share;
    } cases[] = {
        {"a game without one left out",
         {withOptimum(30, 40), withOptimum(9, 10), withOptimum(99, std::nullopt)},
         25.0,
         39.0 / 50},
        // Nothing could be brought home, and nothing was: all of it.
        {"every optimum zero", {withOptimum(0, 0), withOptimum(0, 0)}, 0.0, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MatchSummary summary = summarize(c.games, 1.0);
        ASSERT_TRUE(summary.optimumMean.has_value());
        EXPECT_DOUBLE_EQ(*summary.optimumMean, c.mean);
        EXPECT_DOUBLE_EQ(*summary.optimumShare, c.share);
    }
    EXPECT_FALSE(summarize({withOptimum(5, std::nullopt)}, 1.0).optimumMean.has_value());
}

TEST(MatchReport, EachNumberEndsUnderTheEndOfItsColumnsHeader)
{
    // Long numbers here and single digits in the next game have to end at the same place in their
    // columns.
    GameResult wide = game(99999, 999999999, GameEnding::gameOver);
    wide.gameId = 999999;
    wide.carried = 99999;
    wide.optimum = 99999999;
    GameResult narrow = game(1, 1, GameEnding::gameOver);
    narrow.optimum = 1;
    const GameResult withoutOptimum = game(1, 1, GameEnding::gameOver);
    const std::vector<GameResult> games{wide, narrow, withoutOptimum};
    const std::string table = matchTable(games, summarize(games, 1.0));
    const std::string header = table.substr(0, table.find('\n'));
    std::size_t rowStart = header.size() + 1;
    for (const GameResult &game : games) {
        const std::string line = table.substr(rowStart, table.find('\n', rowStart) - rowStart);
        SCOPED_TRACE(line);
        for (const char *column : {"hra", "id", "tahy", "nese", "odneseno", "optimum"}) {
            SCOPED_TRACE(column);
            if (!game.optimum && std::strcmp(column, "optimum") == 0)
                continue;
            // find gives the position of the blank, so adding the name's length lands on the
            // name's last letter. The blank also keeps "nese" from matching inside "odneseno".
            const std::size_t end = header.find(std::string(" ") + column) + std::strlen(column);
            ASSERT_LT(end + 1, line.size());
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[end])));
            EXPECT_EQ(line[end + 1], ' ');
        }
        EXPECT_EQ(line.find("Konec hry"), header.find("konec"));
        // One more than the length, to step over the newline.
        rowStart += line.size() + 1;
    }
}

TEST(MatchReport, CountsAGameOverAndNothingToFetchAsEndedWell)
{
    EXPECT_TRUE(endedWell(Games[0]));
    EXPECT_TRUE(endedWell(Games[1]));
    EXPECT_FALSE(endedWell(Games[2]));
}

TEST(MatchReport, WritesTheTextWithDecimalCommasAndTheJsonWithDots)
{
    const MatchSummary summary = summarize(Games, 2.0);
    const std::string table = matchTable(Games, summary);
    EXPECT_TRUE(table.ends_with("Her: 3\n"
                                "Odneseno: průměr 4,67, nejméně 0, nejvíce 10\n"
                                "Tahů: 80 za 2,000 s, 40 tahů za sekundu\n"))
        << table;
    const std::string json = matchJson(Games, summary).dump();
    EXPECT_NE(json.find("\"seconds\":2.0,"), std::string::npos) << json;
    // Cut after three decimals, so the way the last digits are rounded does not matter.
    EXPECT_NE(json.find("\"mean\":4.666"), std::string::npos) << json;
}

} // namespace
