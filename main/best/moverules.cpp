#include "moverules.h"

bool MoveRules::learn(const TGameState &before, TMove move, const TGameState &after)
{
    const TPoint target = movedBy(before.PlayerPos, move);
    if (!isOnBoard(before.PlayerPos) || !isOnBoard(target) || after.GameId != before.GameId)
        return false;
    const MoveRules known = *this;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            m_treasuresAppear =
                m_treasuresAppear || (after.Board[x][y].Kind == TCellKind::ckTreasure &&
                                      before.Board[x][y].Kind != TCellKind::ckTreasure);
    const auto cell = static_cast<std::size_t>(cellIndex(target));
    const std::int64_t spent =
        static_cast<std::int64_t>(before.MovesLeft) - static_cast<std::int64_t>(after.MovesLeft);
    if (after.PlayerPos == target) {
        m_hiddenWall[cell] = false;
        // A move that cost nothing or gave moves back would let a plan run forever.
        if (spent >= 1 && spent <= 1'000'000)
            m_moveCost = static_cast<std::int32_t>(spent);
    } else if (after.PlayerPos == before.PlayerPos && spent < 2 * m_moveCost &&
               cellAt(before.Board, target).Kind != TCellKind::ckWall) {
        // Moves spent on the way there and back by hand are no refusal.
        m_hiddenWall[cell] = true;
    }
    return !(known == *this);
}
