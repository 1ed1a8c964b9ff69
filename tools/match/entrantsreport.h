#pragma once

#include "entrant.h"
#include "matchgame.h"
#include "matchstatistics.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One entrant's games, in game order: game i of every entrant was played on the same board.
struct EntrantGames
{
    Entrant entrant;
    std::vector<GameResult> games;
};

struct EntrantFigures
{
    Spread delivered;
    std::int64_t moves = 0;
    std::int32_t failures = 0;
    // Over the games that have an optimum, as in the single report.
    std::optional<double> optimumMean;
    std::optional<double> optimumShare;
    // With a rival: what it delivered in this entrant's games, and the entrant's record
    // against it.
    std::optional<Spread> rival;
    std::int64_t rivalTotal = 0;
    Record againstRival;
};

EntrantFigures entrantFigures(const std::vector<GameResult> &games);

struct EntrantsRun
{
    std::vector<EntrantGames> entrants;
    double seconds = 0;
    std::optional<std::uint64_t> firstSeed; // the seed of game 1, on local servers
};

// Each entrant's games, then the figures of each, of each pair and against the rival.
std::string entrantsTable(const EntrantsRun &run);

nlohmann::ordered_json entrantsJson(const EntrantsRun &run);
