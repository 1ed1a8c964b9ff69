#pragma once

#include "boardcells.h"

#include <array>
#include <cstdint>

// What the replies to the player's own moves showed beyond the board they draw: what an
// accepted move costs, the cells that refused a move although no wall stands there, and
// whether treasures appear. Each reply is checked against what is known; one that shows
// otherwise corrects it.
class MoveRules
{
public:
    // Learns from the reply to a move sent from the state before; whether anything changed. A
    // reply that is neither the move made nor refused, a move by hand, teaches nothing.
    bool learn(const TGameState &before, TMove move, const TGameState &after);

    std::int32_t moveCost() const { return m_moveCost; }
    bool treasuresAppear() const { return m_treasuresAppear; }
    bool hiddenWall(CellIndex cell) const { return m_hiddenWall[static_cast<std::size_t>(cell)]; }
    // How many moves the moves left pay for; the last may overdraw them, as it ends the game.
    std::int32_t movesOf(std::int32_t movesLeft) const
    {
        return movesLeft <= 0 ? movesLeft : 1 + (movesLeft - 1) / m_moveCost;
    }

    friend bool operator==(const MoveRules &, const MoveRules &) = default;

private:
    std::int32_t m_moveCost = 1;
    std::array<bool, CellCount> m_hiddenWall{};
    bool m_treasuresAppear = false;
};
