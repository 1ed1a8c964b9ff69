#pragma once

#include "boardcells.h"

#include <cstdint>

enum class RivalTarget : std::uint8_t {
    nearest,
    valuePerDistance, // value / moves to it
    valuePerWalk,     // value / (moves to it + 1)
    mostValuable,     // then the nearest
    nearestToPlayer,  // the one the player could take soonest
    cell,             // the one cell its steps were seen heading for
    stays,            // never moves
};

// Which of equally good treasures the rival takes: the first or the last in rows (topmost,
// then leftmost) or in columns (leftmost, then topmost).
enum class TieOrder : std::uint8_t { rowsFirst, rowsLast, columnsFirst, columnsLast };

// One way the rival may play: our server's by default.
struct RivalRule
{
    RivalTarget target = RivalTarget::nearest;
    TieOrder ties = TieOrder::rowsFirst;
    // Of the moves that shorten its walk the first of up, down, right, left, not of left, right,
    // down, up.
    bool upFirst = false;
    // It goes home only when no treasure is left to reach, not after each one.
    bool collectsAll = false;
    bool movesFirst = false; // before the player's move, not after it
    int steps = 1;           // a turn
    CellIndex cell = -1;     // the target of RivalTarget::cell
    bool guessed = false;    // no rule of the family fits lately: foresees the next moves only

    friend bool operator==(const RivalRule &, const RivalRule &) = default;
};
