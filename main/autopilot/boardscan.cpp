#include "boardscan.h"

#include <array>
#include <cstdint>

namespace planning {

namespace {

// Ten bits per column, bit y for row y.
using ColumnBits = std::array<std::uint64_t, BoardSize>;

CellSet cellsOfColumns(const ColumnBits &columns)
{
    CellSet cells;
    for (std::size_t x = 0; x < 6; ++x) {
        cells.low |= columns[x] << (x * BoardSize);
    }
    // Column 6 straddles the two words.
    cells.low |= columns[6] << 60;
    cells.high |= columns[6] >> 4;
    for (std::size_t x = 7; x < BoardSize; ++x) {
        cells.high |= columns[x] << (x * BoardSize - 64);
    }
    return cells;
}

} // namespace

// The kinds' values 0, 1 and 2 are their bits.
static_assert(static_cast<int>(TCellKind::ckWall) == 1 &&
              static_cast<int>(TCellKind::ckTreasure) == 2);

BoardCells scanBoard(const TBoard &board)
{
    ColumnBits wallColumns{};
    ColumnBits treasureColumns{};
    for (std::size_t x = 0; x < BoardSize; ++x) {
        for (std::size_t y = 0; y < BoardSize; ++y) {
            const auto kind = static_cast<std::uint64_t>(board[x][y].Kind);
            wallColumns[x] |= (kind & 1) << y;
            treasureColumns[x] |= (kind >> 1) << y;
        }
    }
    return {cellsOfColumns(wallColumns), cellsOfColumns(treasureColumns)};
}

} // namespace planning
