#pragma once

#include "game/gamestate.h"

#include <array>
#include <cstdint>
#include <optional>

// A cell as one number: y * 10 + x, so that ascending order is topmost, then leftmost.
using CellIndex = std::int32_t;

inline constexpr int CellCount = BoardSize * BoardSize;

constexpr CellIndex cellIndex(TPoint p)
{
    return p.Y * BoardSize + p.X;
}

constexpr TPoint cellPoint(CellIndex cell)
{
    return {cell % BoardSize, cell / BoardSize};
}

inline constexpr std::array<TMove, 4> MoveOrder{TMove::doleva, TMove::doprava, TMove::dolu,
                                                TMove::nahoru};

inline std::optional<CellIndex> neighbour(CellIndex cell, TMove move)
{
    const TPoint next = movedBy(cellPoint(cell), move);
    if (!isOnBoard(next))
        return std::nullopt;
    return cellIndex(next);
}
