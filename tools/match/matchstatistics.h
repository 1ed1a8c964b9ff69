#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Where a set of figures lies; the deviation is the sample's (n - 1), 0 below two figures.
struct Spread
{
    double mean = 0;
    double median = 0;
    double deviation = 0;
    std::int32_t least = 0;
    std::int32_t most = 0;
};

Spread spreadOf(const std::vector<std::int32_t> &figures);

// How often the first of two figures was above, equal to or below the second.
struct Record
{
    std::int32_t won = 0;
    std::int32_t tied = 0;
    std::int32_t lost = 0;
};

Record recordOf(const std::vector<std::int32_t> &first, const std::vector<std::int32_t> &second);

// The 97.5 % quantile of Student's t distribution: the bound of a two-sided 95 % interval.
double tQuantile975(std::int64_t degreesOfFreedom);

// The first entrant's figures against the second's on the same games, in game order.
struct PairedComparison
{
    double meanDifference = 0;
    // The 95 % confidence interval of the mean difference; none below two games.
    std::optional<std::pair<double, double>> interval;
    Record record;
};

PairedComparison comparePaired(const std::vector<std::int32_t> &first,
                               const std::vector<std::int32_t> &second);
