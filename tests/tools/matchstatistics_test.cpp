/*
 * Checks the match statistics against values worked out by hand or taken from tables: the spread
 * of one list, quantiles of Student's t, and the comparison of two lists paired by index, whose
 * interval combines a mean, a deviation and such a quantile.
 */
#include "match/matchstatistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MatchStatistics, GivesMeanMedianSampleDeviationAndRange)
{
    const Spread odd = spreadOf({7, 1, 4});
    EXPECT_DOUBLE_EQ(odd.mean, 4);
    EXPECT_DOUBLE_EQ(odd.median, 4);
    EXPECT_DOUBLE_EQ(odd.deviation, 3); // squares 9 + 9 over n - 1
    EXPECT_EQ(odd.least, 1);
    EXPECT_EQ(odd.most, 7);
    // With an even count the median is the mean of the middle two: 1, 2, 5, 10 give (2 + 5) / 2.
    EXPECT_DOUBLE_EQ(spreadOf({5, 1, 2, 10}).median, 3.5);
    const Spread one = spreadOf({6});
    // One value leaves n - 1 = 0 to divide by; the deviation is given as 0.
    EXPECT_DOUBLE_EQ(one.deviation, 0);
    EXPECT_DOUBLE_EQ(one.median, 6);
}

TEST(MatchStatistics, TQuantilesMatchTheTablesOnBothSidesOfThirtyDegrees)
{
    const struct
    {
        std::int64_t degrees;
        double quantile;
    } cases[] = {{1, 12.7062047},   {2, 4.3026527},      {9, 2.2621572},  {30, 2.0422725},
                 {31, 2.0395134},   {40, 2.0210754},     {99, 1.9842169}, {120, 1.9799304},
                 {1000, 1.9623391}, {1000000, 1.9599664}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.degrees);
        EXPECT_NEAR(tQuantile975(row.degrees), row.quantile, 2e-7);
    }
}

TEST(MatchStatistics, ComparesPairedGamesWithAnIntervalFromTheirDifferences)
{
    // Differences 2, 4, 0, 6: mean 3, deviation sqrt(20 / 3), t(3) = 3.1824463.
    const PairedComparison pair = comparePaired({12, 14, 10, 16}, {10, 10, 10, 10});
    EXPECT_DOUBLE_EQ(pair.meanDifference, 3);
    ASSERT_TRUE(pair.interval);
    // Quantile times deviation over the root of the count, and the root of 4 is 2.
    const double half = 3.1824463 * std::sqrt(20.0 / 3) / 2;
    EXPECT_NEAR(pair.interval->first, 3 - half, 1e-9);
    EXPECT_NEAR(pair.interval->second, 3 + half, 1e-9);
    EXPECT_EQ(pair.record.won, 3);
    EXPECT_EQ(pair.record.tied, 1);
    EXPECT_EQ(pair.record.lost, 0);

    // Equal differences leave no doubt; one game leaves no interval.
    const PairedComparison same = comparePaired({5, 6}, {7, 8});
    // Both differences are -2, so the deviation is 0 and the interval shrinks to one point.
    EXPECT_EQ(same.interval, std::pair(-2.0, -2.0));
    EXPECT_EQ(same.record.lost, 2);
    EXPECT_FALSE(comparePaired({5}, {3}).interval);
}

} // namespace
