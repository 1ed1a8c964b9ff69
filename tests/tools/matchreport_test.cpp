#include "match/matchreport.h"

#include <gtest/gtest.h>

namespace {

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

const std::vector<GameResult> Games{game(30, 10, GameEnding::gameOver),
                                    game(50, 4, GameEnding::nothingToFetch),
                                    game(0, 0, GameEnding::failure)};

TEST(MatchReport, SummarizesTheRunsMovesDeliveriesAndTime)
{
    const MatchSummary summary = summarize(Games, 2.0);
    EXPECT_EQ(summary.games, 3u);
    EXPECT_DOUBLE_EQ(summary.deliveredMean, 14.0 / 3);
    EXPECT_EQ(summary.deliveredMin, 0);
    EXPECT_EQ(summary.deliveredMax, 10);
    EXPECT_EQ(summary.moves, 80);
    EXPECT_DOUBLE_EQ(summary.seconds, 2.0);
    EXPECT_DOUBLE_EQ(summary.movesPerSecond, 40.0);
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
    EXPECT_NE(json.find("\"mean\":4.666"), std::string::npos) << json;
}

} // namespace
