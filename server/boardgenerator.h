#pragma once

#include "board.h"

#include <cstdint>

namespace server {

inline constexpr int MaxTreasureValue = 30;
inline constexpr int WallAttempts = 24;
inline constexpr int MaxTreasures = 50;

// The board of one seed: the same seed and counts give the same board with every standard
// library. Walls never cut a free cell off; treasures lie on free cells other than the homes.
// treasures is 1 to MaxTreasures.
Board generateBoard(std::uint64_t seed, int treasures, bool withRival);

} // namespace server
