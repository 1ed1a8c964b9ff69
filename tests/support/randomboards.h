#pragma once

#include "game/gamestate.h"

#include <cstdint>
#include <string>
#include <vector>

// One input of the best-plan search.
struct PlanCase
{
    TBoard board{};
    TPoint homePos;
    std::int32_t movesLeft = 0;
    std::int32_t movesUsed = 0;
};

// What random boards look like. Walls cover 0 to maxWallPercent of the cells.
struct BoardRecipe
{
    int minTreasures = 0;
    int maxTreasures = 12;
    std::int32_t minValue = -5;
    std::int32_t maxValue = 30;
    int maxWallPercent = 35;
    std::int32_t minMovesLeft = 0;
    std::int32_t maxMovesLeft = 60;
    // Now and then a home off the board, on a wall or a treasure, or walled in, and moves
    // already used; otherwise the home is an empty cell and no move is used.
    bool oddHomes = true;
};

// The same seed gives the same case.
PlanCase randomPlanCase(std::uint64_t seed, const BoardRecipe &recipe);

// A board of up to seven treasures whose values span the whole 32-bit range, or whose moves
// lie near the largest number, so that sums of moves or values wrap around.
PlanCase randomPlanCaseNearLimits(std::uint64_t seed);

// One board of five or six treasures within three cells of home each way, with walls on up to
// 40% of the cells. Each treasure is worth a multiple of its PathCost from home over the board
// without treasures (zero and negative multiples too). The cases differ in movesLeft only: one for
// each sum of PathCosts along a random order of the reachable treasures, each walk with the earlier
// treasures taken. So plans use up every move and values per cost tie, and the same treasures
// are taken along walks of different lengths: where the moves ranges of remembered choices end.
std::vector<PlanCase> randomPlanCasesOnWalkSums(std::uint64_t seed);

// A board on which many plans tie: walls on about 12% of the cells, the home anywhere, and the
// treasures crowded around it, cheap and in each other's walks. Their values are drawn from four
// values of 1 to 30; movesLeft is 40 to 100, enough for most of them.
PlanCase crowdedPlanCase(std::uint64_t seed, int treasures);

// Lowers movesLeft until the literal search visits at most maxNodes nodes.
void limitLiteralWork(PlanCase &planCase, std::uint64_t maxNodes);

// The board rows ("X" wall, "." empty, numbers for treasures), the home and the moves.
std::string describe(const PlanCase &planCase);
