/*
 * Holds the games by id and turns starts and moves into reply texts. One mutex guards the map, the
 * order of the ids and both counters, and each call holds it until its reply is built, so no other
 * start can drop a game while it is in use.
 */
#include "gamestore.h"

#include "boardgenerator.h"
#include "replytext.h"

#include <limits>

namespace server {

GameStore::GameStore(const GameSettings &settings, const GameRules &rules)
    : m_settings(settings), m_rules(rules)
{}

std::string GameStore::start()
{
    const std::lock_guard lock(m_mutex);
    // After the largest id the count starts again at 1, long after those games were dropped.
    m_lastId = m_lastId == std::numeric_limits<std::int32_t>::max() ? 1 : m_lastId + 1;
    // The oldest game goes, whether ended or not, before the new one comes in: the 1001st start
    // drops id 1. The map and m_order must change together to hold the same ids.
    if (m_games.size() == Capacity) {
        m_games.erase(m_order.front());
        m_order.pop_front();
    }
    // Past 2^64 - 1 the seeds wrap round, as unsigned numbers do.
    const std::uint64_t seed = m_settings.seed + m_started++;
    const Board board = generateBoard(seed, m_settings.treasures, m_settings.withRival);
    const Game &game = m_games
                           .insert_or_assign(m_lastId, Game(board, m_settings.moves, m_rules,
                                                            newTreasureRandom(seed)))
                           .first->second;
    m_order.push_back(m_lastId);
    return gameReply(m_lastId, game);
}

std::optional<std::string> GameStore::move(std::int32_t gameId, Direction direction)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_games.find(gameId);
    if (found == m_games.end())
        return std::nullopt;
    Game &game = found->second;
    const MoveResult result = game.move(direction);
    // A move in a game already over is not refused here: end() is still set, so it gets the
    // game-over reply again.
    if (result == MoveResult::OffBoard || result == MoveResult::IntoWall)
        return refusalReply(result);
    return game.end() == GameEnd::None ? gameReply(gameId, game) : gameOverReply(game);
}

} // namespace server
