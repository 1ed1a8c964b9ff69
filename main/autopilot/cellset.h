/*
 * Holds a set of board cells in two 64-bit words, so that joining sets or stepping a whole region
 * by one cell takes a few shifts and masks instead of a loop over cells. Points become indices
 * through cellIndex and come back through cellPoint, and neighboursOf combines the shifts with the
 * row masks. Bits past cell 99 must stay 0, since isEmpty and equality compare whole words.
 */
#pragma once

#include "game/gamestate.h"

#include <bit>
#include <cstdint>

namespace planning {

inline constexpr int CellCount = BoardSize * BoardSize;

// Cells as bits, index X * 10 + Y, so ascending bits follow the column-by-column scan.
struct CellSet
{
    static constexpr std::uint64_t HighMask = (std::uint64_t{1} << (CellCount - 64)) - 1;

    std::uint64_t low = 0;  // cells 0..63
    std::uint64_t high = 0; // cells 64..99

    static constexpr CellSet single(int cell)
    {
        return cell < 64 ? CellSet{std::uint64_t{1} << cell, 0}
                         : CellSet{0, std::uint64_t{1} << (cell - 64)};
    }

    constexpr bool contains(int cell) const { return !(*this & single(cell)).isEmpty(); }
    constexpr bool isEmpty() const { return (low | high) == 0; }
    // Without a popcount instruction in the baseline target, cheaper than counting.
    constexpr bool hasMoreThanTwo() const
    {
        CellSet rest = withoutLowest().withoutLowest();
        return !rest.isEmpty();
    }
    constexpr CellSet withoutLowest() const
    {
        // With both words 0 this gives 0 again, so hasMoreThanTwo can drop two cells without
        // checking that they exist.
        return low != 0 ? CellSet{low & (low - 1), high} : CellSet{0, high & (high - 1)};
    }
    constexpr CellSet with(int cell) const { return *this | single(cell); }

    // The cells k indices higher or lower, 0 < k < 64.
    constexpr CellSet raised(int k) const
    {
        // Bits that leave low enter high: cell 60 raised by 10 becomes bit 6 of high, cell 70. The
        // mask drops what passes cell 99. A k of 0 would shift by 64, which is undefined.
        return {low << k, ((high << k) | (low >> (64 - k))) & HighMask};
    }
    constexpr CellSet lowered(int k) const { return {(low >> k) | (high << (64 - k)), high >> k}; }

    template <typename Function>
    void forEach(Function function) const
    {
        for (std::uint64_t bits = low; bits != 0; bits &= bits - 1) {
            function(std::countr_zero(bits));
        }
        for (std::uint64_t bits = high; bits != 0; bits &= bits - 1) {
            function(64 + std::countr_zero(bits));
        }
    }

    constexpr CellSet operator~() const { return {~low, ~high & HighMask}; }
    friend constexpr CellSet operator|(CellSet a, CellSet b)
    {
        return {a.low | b.low, a.high | b.high};
    }
    friend constexpr CellSet operator&(CellSet a, CellSet b)
    {
        return {a.low & b.low, a.high & b.high};
    }
    friend constexpr bool operator==(CellSet, CellSet) = default;
};

constexpr CellSet rowCells(int y)
{
    CellSet row;
    for (int x = 0; x < BoardSize; ++x) {
        row = row.with(x * BoardSize + y);
    }
    return row;
}

constexpr CellSet NotRow0 = ~rowCells(0);
constexpr CellSet NotRow9 = ~rowCells(BoardSize - 1);

// The cells next to the set: y + 1, y - 1 (not across a column's end), x + 1, x - 1.
constexpr CellSet neighboursOf(CellSet cells)
{
    // Cell 19 raised by 1 is cell 20, row 0 of the next column and no neighbour, hence the row
    // masks. Steps by a column need none: they fall off either end of the set.
    return (cells.raised(1) & NotRow0) | (cells.lowered(1) & NotRow9) | cells.raised(BoardSize) |
           cells.lowered(BoardSize);
}

constexpr int cellIndex(TPoint p)
{
    return p.X * BoardSize + p.Y;
}

constexpr TPoint cellPoint(int cell)
{
    return {cell / BoardSize, cell % BoardSize};
}

} // namespace planning
