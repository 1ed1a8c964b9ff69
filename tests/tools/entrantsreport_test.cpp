/*
 * Checks the report on several entrants that played the same series of games, as a text table and
 * as JSON. Both come from the run built by run(), so a figure can be followed from its games into
 * either form. The last test calls entrantFigures() directly with games of its own, where the
 * rival's numbers differ from the entrant's.
 */
#include "match/entrantsreport.h"

#include <gtest/gtest.h>

namespace {

// The reason follows from the ending, so a failed game carries the text that the table prints in
// its last column.
GameResult game(std::int32_t moves, std::int32_t delivered, std::optional<std::int32_t> optimum,
                std::int32_t rival, GameEnding ending = GameEnding::gameOver)
{
    GameResult result;
    result.gameId = 1;
    result.moves = moves;
    result.delivered = delivered;
    result.optimum = optimum;
    result.rivalDelivered = rival;
    result.ending = ending;
    result.reason = ending == GameEnding::gameOver ? QStringLiteral("Konec hry")
                                                   : QStringLiteral("Bot neodpověděl do 5 ms.");
    return result;
}

// Two entrants with two games each. The second entrant's last game is a failure without an
// optimum, which exercises the empty column, the count of errors and the share.
EntrantsRun run()
{
    EntrantsRun run;
    run.entrants.push_back(
        {{MatchStrategy::greedy, {}, {}}, {game(30, 10, 12, 5), game(40, 20, 25, 25)}});
    run.entrants.push_back(
        {{std::nullopt, QStringLiteral("./b"), {}},
         {game(30, 10, 12, 3), game(5, 0, std::nullopt, 7, GameEnding::failure)}});
    run.seconds = 2;
    run.firstSeed = 41;
    return run;
}

TEST(EntrantsReport, TabulatesEachEntrantEachPairAndTheRival)
{
    const std::string table = entrantsTable(run());
    EXPECT_TRUE(table.starts_with("Hráč 1: greedy\n"
                                  "   hra     id  tahy  nese  odneseno  optimum  konec\n"))
        << table;
    EXPECT_NE(table.find("\n\nHráč 2: ./b\n"), std::string::npos) << table;
    // The blank stretch before the reason is the optimum column of a game that has none.
    EXPECT_NE(table.find("     2      1     5     0         0           Bot neodpověděl do 5 "
                         "ms.\n\nHer na hráče: 2, semínka od 41\n"),
              std::string::npos)
        << table;
    // Deviations of 10 and 20 and of 10 and 0 are both 7.07; the share counts the games with
    // an optimum alone; the interval of differences 0 and 20 takes t(1) = 12.706.
    EXPECT_TRUE(table.ends_with(
        "hráč                      průměr   medián  odchylka  nejméně  nejvíce     tahy  chyby  "
        "z optima\n"
        "1 greedy                   15,00    15,00      7,07       10       20       70      0"
        "   81,08 %\n"
        "2 ./b                       5,00     5,00      7,07        0       10       35      1"
        "   83,33 %\n"
        "dvojice   rozdíl  95% interval            výhry  remízy  prohry\n"
        "1 − 2      10,00  -117,06 až 137,06           1       1       0\n"
        "proti soupeři              soupeř: průměr  nejméně  nejvíce   celkem  výhry  remízy  "
        "prohry\n"
        "1 greedy                            15,00        5       25       30      1       0"
        "       1\n"
        "2 ./b                                5,00        3        7       10      1       0"
        "       1\n"
        "Tahů: 105 za 2,000 s, 53 tahů za sekundu\n"))
        << table;
}

TEST(EntrantsReport, CarriesTheSameFiguresInTheJson)
{
    const nlohmann::ordered_json report = entrantsJson(run());
    const auto &second = report["entrants"][1];
    // An entrant run by a command has a null strategy and its command under bot.
    EXPECT_EQ(second["strategy"], nullptr);
    EXPECT_EQ(second["bot"], "./b");
    EXPECT_EQ(second["games"][1]["rival"], 7);
    EXPECT_EQ(second["games"][1]["ending"], "chyba");
    EXPECT_EQ(second["summary"]["failures"], 1);
    EXPECT_DOUBLE_EQ(second["summary"]["delivered"]["median"].get<double>(), 5);
    EXPECT_EQ(second["summary"]["rival"]["total"], 10);
    EXPECT_EQ(second["summary"]["rival"]["against"]["lost"], 1);
    const auto &pair = report["pairs"][0];
    EXPECT_EQ(pair["first"], 1);
    EXPECT_EQ(pair["second"], 2);
    EXPECT_DOUBLE_EQ(pair["meanDifference"].get<double>(), 10);
    // The differences 0 and 20 have a deviation of 14.14, divided by the root of 2 games 10, times
    // 12.7062 gives the half width. The table shows the same bound rounded, as -117,06.
    EXPECT_NEAR(pair["interval"][0].get<double>(), 10 - 127.062047, 1e-6);
    // Pairs are compared game by game: 10 against 10 is a tie, 20 against 0 a win.
    EXPECT_EQ(pair["record"]["won"], 1);
    EXPECT_EQ(report["summary"]["firstSeed"], 41);
    // 70 moves of the first entrant and 35 of the second; over 2 seconds that is 52.5, printed as
    // 53 in the table.
    EXPECT_EQ(report["summary"]["moves"], 105);
}

TEST(EntrantsReport, CountsTheRivalsOwnDeliveriesAndEachSideOfTheRecordAgainstIt)
{
    // Two games won and one lost, the rival's totals apart from the entrant's.
    const EntrantFigures figures =
        entrantFigures({game(10, 10, 12, 3), game(10, 8, 12, 2), game(10, 0, std::nullopt, 7)});
    // An ASSERT, as the lines below dereference the optional.
    ASSERT_TRUE(figures.rival);
    EXPECT_DOUBLE_EQ(figures.rival->mean, 4);
    EXPECT_EQ(figures.rival->least, 2);
    EXPECT_EQ(figures.rival->most, 7);
    // The rival's 3, 2 and 7 add up to 12, a mean of 4; the entrant's 10 and 8 beat the first two,
    // and its 0 loses to the 7.
    EXPECT_EQ(figures.rivalTotal, 12);
    EXPECT_EQ(figures.againstRival.won, 2);
    EXPECT_EQ(figures.againstRival.tied, 0);
    EXPECT_EQ(figures.againstRival.lost, 1);
}

} // namespace
