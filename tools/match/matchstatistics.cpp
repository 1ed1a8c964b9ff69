/*
 * Computes the spread of one entrant's figures and compares two entrants over the games they both
 * played. The comparison works on the difference within each pair, so whatever the two games of a
 * pair have in common largely cancels out. Index i must therefore mean the same game in both
 * vectors. The interval combines the mean and deviation of those differences with a Student t
 * quantile.
 */
#include "matchstatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

// Needs at least one figure, which both callers check. The start value 0.0 makes the sum a double.
double meanOf(const std::vector<double> &figures)
{
    return std::accumulate(figures.begin(), figures.end(), 0.0) /
           static_cast<double>(figures.size());
}

// The sample deviation, dividing by one less than the count: for 2, 4 and 6 the squares add up to
// 8, and the root of 8/2 is 2. A single figure would divide by zero, so it gives 0.
double deviationOf(const std::vector<double> &figures, double mean)
{
    if (figures.size() < 2)
        return 0;
    double squares = 0;
    for (const double figure : figures)
        squares += (figure - mean) * (figure - mean);
    return std::sqrt(squares / static_cast<double>(figures.size() - 1));
}

} // namespace

Spread spreadOf(const std::vector<std::int32_t> &figures)
{
    Spread spread;
    if (figures.empty())
        return spread;
    std::vector<std::int32_t> sorted = figures;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // An even count averages the two middle figures: 1, 3, 8, 10 gives (3 + 8) / 2 = 5.5. The cast
    // comes before the addition, so neither overflow nor integer division can spoil it.
    spread.median = sorted.size() % 2 == 1
                        ? sorted[middle]
                        : (static_cast<double>(sorted[middle - 1]) + sorted[middle]) / 2;
    const std::vector<double> values(figures.begin(), figures.end());
    spread.mean = meanOf(values);
    spread.deviation = deviationOf(values, spread.mean);
    spread.least = sorted.front();
    spread.most = sorted.back();
    return spread;
}

// Counts from the first player's side; figures beyond the shorter vector have no partner and are
// left out.
Record recordOf(const std::vector<std::int32_t> &first, const std::vector<std::int32_t> &second)
{
    Record record;
    for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i)
        ++(first[i] > second[i] ? record.won : first[i] == second[i] ? record.tied : record.lost);
    return record;
}

// The point with 97.5 % of the t distribution below it, which leaves 2.5 % on each side of a 95 %
// interval. Needs at least one degree of freedom.
double tQuantile975(std::int64_t degreesOfFreedom)
{
    // Exact to seven digits up to 30 degrees; beyond, the Cornish-Fisher expansion around the
    // normal quantile is within 1e-7.
    static constexpr std::array<double, 30> table{
        12.7062047, 4.3026527, 3.1824463, 2.7764451, 2.5705818, 2.4469119, 2.3646243, 2.3060041,
        2.2621572,  2.2281389, 2.2009852, 2.1788128, 2.1603687, 2.1447867, 2.1314495, 2.1199053,
        2.1098156,  2.1009220, 2.0930241, 2.0859634, 2.0796138, 2.0738731, 2.0686576, 2.0638986,
        2.0595386,  2.0555294, 2.0518305, 2.0484071, 2.0452296, 2.0422725};
    if (degreesOfFreedom >= 1 && degreesOfFreedom <= 30)
        return table[static_cast<std::size_t>(degreesOfFreedom - 1)];
    // The correction terms shrink as v grows, so the result falls towards z.
    const double z = 1.959963984540054;
    const double v = static_cast<double>(degreesOfFreedom);
    const double z3 = z * z * z;
    const double z5 = z3 * z * z;
    const double z7 = z5 * z * z;
    const double z9 = z7 * z * z;
    return z + (z3 + z) / (4 * v) + (5 * z5 + 16 * z3 + 3 * z) / (96 * v * v) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * v * v * v) +
           (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / (92160 * v * v * v * v);
}

PairedComparison comparePaired(const std::vector<std::int32_t> &first,
                               const std::vector<std::int32_t> &second)
{
    PairedComparison comparison;
    comparison.record = recordOf(first, second);
    const std::size_t games = std::min(first.size(), second.size());
    if (games == 0)
        return comparison;
    std::vector<double> differences;
    // Converted before subtracting, as the difference of two 32-bit figures may not fit 32 bits.
    for (std::size_t i = 0; i < games; ++i)
        differences.push_back(static_cast<double>(first[i]) - second[i]);
    comparison.meanDifference = meanOf(differences);
    // One pair says nothing about the scatter, so the interval is left as it was. For differences
    // 1 and 3 the mean is 2, the deviation 1.414 and half = 12.706 * 1.414 / 1.414, which gives
    // about -10.7 to 14.7.
    if (games >= 2) {
        const double half = tQuantile975(static_cast<std::int64_t>(games - 1)) *
                            deviationOf(differences, comparison.meanDifference) /
                            std::sqrt(static_cast<double>(games));
        comparison.interval = {comparison.meanDifference - half, comparison.meanDifference + half};
    }
    return comparison;
}
