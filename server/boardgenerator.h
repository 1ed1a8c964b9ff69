#pragma once

#include "board.h"
#include "boardrandom.h"

#include <cstdint>
#include <span>

namespace server {

inline constexpr int MaxTreasureValue = 30;
inline constexpr int WallAttempts = 24;
inline constexpr int MaxTreasures = 50;

// The board of one seed: the same seed and counts give the same board with every standard
// library. Walls never cut a free cell off; treasures lie on free cells other than the homes.
// treasures is 1 to MaxTreasures.
Board generateBoard(std::uint64_t seed, int treasures, bool withRival);

// The numbers of the treasures that a game deals after its start, a stream apart from that of
// its board, which has the same seed.
BoardRandom newTreasureRandom(std::uint64_t seed);

// A treasure of value 1 to MaxTreasureValue on a random free cell that is no home and where
// nobody stands; none when no such cell is left.
void dealNewTreasure(Board &board, std::span<const Position> standing, BoardRandom &random);

} // namespace server
