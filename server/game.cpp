#include "game.h"

#include "rival.h"

namespace server {

Game::Game(const Board &board, std::int32_t moves) : m_board(board), m_movesLeft(moves)
{
    m_player.position = board.playerHome;
    if (board.rivalHome)
        m_rival = Walker{*board.rivalHome, 0, 0};
}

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
    step(m_player, direction, m_board.playerHome);
    if (m_rival) {
        if (const std::optional<Direction> rivalDirection = rivalMove(m_board, *m_rival))
            step(*m_rival, *rivalDirection, *m_board.rivalHome);
    }

    if (m_movesLeft <= 0)
        m_end = GameEnd::MovesUsedUp;
    else if (!m_board.hasTreasure() && m_player.carried == 0)
        m_end = GameEnd::TreasuresGone;
    return MoveResult::Moved;
}

void Game::step(Walker &walker, Direction direction, Position home)
{
    walker.position = stepped(walker.position, direction);
    Cell &cell = m_board.at(walker.position);
    if (cell.kind == CellKind::Treasure) {
        walker.carried += cell.value;
        cell = {};
    }
    if (walker.position == home) {
        walker.delivered += walker.carried;
        walker.carried = 0;
    }
}

} // namespace server
