#pragma once

#include "matchgame.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct MatchSummary
{
    std::size_t games = 0;
    double deliveredMean = 0;
    std::int32_t deliveredMin = 0;
    std::int32_t deliveredMax = 0;
    std::int64_t moves = 0;
    double seconds = 0;
    double movesPerSecond = 0;
    // Over the games that have an optimum: its mean, and what they delivered as a share of it.
    std::optional<double> optimumMean;
    std::optional<double> optimumShare;
};

// The figures of the games, in game order, played in the given wall-clock time.
MatchSummary summarize(const std::vector<GameResult> &games, double seconds);

// Whether a game counts as ended well: by "Konec hry" or with nothing left to fetch.
bool endedWell(const GameResult &game);

// With a decimal comma, as Czech writes numbers.
std::string czechDecimal(double value, int decimals);

// The heading and one line per game, numbered from 1.
std::string gameLines(const std::vector<GameResult> &games);

// One line per game, numbered from 1, then the summary.
std::string matchTable(const std::vector<GameResult> &games, const MatchSummary &summary);

// A game's object, numbered.
nlohmann::ordered_json gameJson(std::size_t number, const GameResult &game);

nlohmann::ordered_json matchJson(const std::vector<GameResult> &games, const MatchSummary &summary);
