#pragma once

#include "game.h"
#include "gamerules.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

struct GameSettings
{
    std::uint64_t seed = 0;
    std::int32_t moves = 100;
    int treasures = 10;
    bool withRival = false;
};

// The running games, safe to use from many threads. Ids count up from 1 in the order of the
// starts and never repeat among the games held; the store holds the last Capacity games.
// The N-th start deals the board of seed + N - 1, whichever client sends it: one store deals in
// turn the first boards of stores seeded seed, seed + 1, and so on.
class GameStore
{
public:
    static constexpr std::size_t Capacity = 1000;

    explicit GameStore(const GameSettings &settings, const GameRules &rules = {});

    // Creates a game and answers with its first reply.
    std::string start();

    // The reply to a move, or no value when no game has that id.
    std::optional<std::string> move(std::int32_t gameId, Direction direction);

private:
    const GameSettings m_settings;
    const GameRules m_rules;
    std::mutex m_mutex;
    std::int32_t m_lastId = 0;
    std::uint64_t m_started = 0; // goes on counting when the ids start again at 1
    std::unordered_map<std::int32_t, Game> m_games;
    std::deque<std::int32_t> m_order; // oldest first
};

} // namespace server
