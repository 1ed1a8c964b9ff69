/*
 * Plays one game on its own copy of the board: move() checks the player's move, carries out both
 * walkers' steps in the order the rules set, then decides whether the game has ended. Both walkers
 * go through step(), so pick-ups and deliveries work alike for them.
 */
#include "game.h"

#include "boardgenerator.h"
#include "rival.h"

#include <array>
#include <utility>

namespace server {

Game::Game(const Board &board, std::int32_t moves, const GameRules &rules, BoardRandom newTreasures)
    : m_rules(rules), m_newTreasures(std::move(newTreasures)), m_board(board), m_movesLeft(moves)
{
    m_player.position = board.playerHome;
    if (board.rivalHome)
        m_rival = Walker{*board.rivalHome, 0, 0};
}

// A refused move returns before anything changes: it costs nothing and the rival stays put too.
MoveResult Game::move(Direction direction)
{
    if (m_end != GameEnd::None)
        return MoveResult::Over;
    const Position target = stepped(m_player.position, direction);
    if (!isInside(target))
        return MoveResult::OffBoard;
    if (m_board.at(target).kind == CellKind::Wall)
        return MoveResult::IntoWall;

    --m_movesLeft;
    if (m_rules.rivalFirst)
        moveRival();
    step(m_player, direction, m_board.playerHome);
    if (!m_rules.rivalFirst)
        moveRival();

    // Used-up moves are tested first: delivering the last treasure with the last move ends as
    // MovesUsedUp, not TreasuresGone. What the rival still carries does not keep the game going.
    if (m_movesLeft <= 0)
        m_end = GameEnd::MovesUsedUp;
    else if (!m_board.hasTreasure() && m_player.carried == 0)
        m_end = GameEnd::TreasuresGone;
    return MoveResult::Moved;
}

void Game::moveRival()
{
    if (!m_rival)
        return;
    for (int i = 0; i < m_rules.rivalSteps; ++i) {
        // Asked anew for each step, since the step before may have picked up a treasure or had one
        // dealt. No direction ends the rival's turn early.
        const std::optional<Direction> direction = rivalMove(m_board, *m_rival, m_rules);
        if (!direction)
            return;
        step(*m_rival, *direction, *m_board.rivalHome);
    }
}

void Game::step(Walker &walker, Direction direction, Position home)
{
    walker.position = stepped(walker.position, direction);
    Cell &cell = m_board.at(walker.position);
    if (cell.kind == CellKind::Treasure) {
        walker.carried += cell.value;
        cell = {};
        if (m_rules.newTreasures) {
            // Without a rival the player's position fills both places, which bars the same cell
            // twice and changes nothing.
            std::array<Position, 2> standing{m_player.position, m_player.position};
            if (m_rival)
                standing[1] = m_rival->position;
            dealNewTreasure(m_board, standing, m_newTreasures);
        }
    }
    if (walker.position == home) {
        walker.delivered += walker.carried;
        walker.carried = 0;
    }
}

} // namespace server
