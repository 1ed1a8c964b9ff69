#pragma once

#include "game/gamestate.h"
#include "server/board.h"
#include "server/gamerules.h"
#include "server/walker.h"

#include <cstdint>
#include <optional>

// Where a game stands: the board with the treasures still on it, both walkers and the moves
// left. Without a rival home on the board, no rival plays.
struct GamePosition
{
    server::Board board;
    server::Walker player;
    server::Walker rival;
    std::int32_t movesLeft = 0;
};

// Enough for every game of 10 treasures and 100 moves, a few seconds at most.
inline constexpr std::uint64_t RivalOptimumWork = 2'000'000;

struct RivalOptimum
{
    // The most the player can still bring home, delivered so far included; none when the
    // search ran out of work first.
    std::optional<std::int32_t> value;
    std::uint64_t work = 0; // positions expanded
};

// An exact search over the player's move sequences against the server's rival, which the
// rules make deterministic, played by the server's own rival rule. Positions reached at the
// same move are merged where one outdoes the other, and those that cannot beat the best
// delivery found are dropped.
// workLimit bounds the positions expanded. Rules that deal new treasures are not covered.
RivalOptimum searchRivalOptimum(const GamePosition &position, const server::GameRules &rules,
                                std::uint64_t workLimit);

// The position that a reply shows; none when it shows no home, or a rival without its home.
std::optional<GamePosition> gamePosition(const TGameState &state);
