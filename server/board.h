#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace server {

inline constexpr int BoardSize = 10;

// 0-based; row 0 is the top row.
struct Position
{
    int x = 0;
    int y = 0;

    friend bool operator==(const Position &, const Position &) = default;
};

// Sent as "L", "P", "D", "N".
enum class Direction { Left, Right, Down, Up };

inline constexpr std::array<Direction, 4> Directions{Direction::Left, Direction::Right,
                                                     Direction::Down, Direction::Up};

constexpr Position stepped(Position p, Direction direction)
{
    switch (direction) {
    case Direction::Left:
        return {p.x - 1, p.y};
    case Direction::Right:
        return {p.x + 1, p.y};
    case Direction::Down:
        return {p.x, p.y + 1};
    case Direction::Up:
        return {p.x, p.y - 1};
    }
    return p;
}

constexpr bool isInside(Position p)
{
    return p.x >= 0 && p.x < BoardSize && p.y >= 0 && p.y < BoardSize;
}

enum class CellKind { Free, Wall, Treasure };

// value is a treasure's, 1 to 30; 0 for the other kinds.
struct Cell
{
    CellKind kind = CellKind::Free;
    std::int32_t value = 0;

    friend bool operator==(const Cell &, const Cell &) = default;
};

// The homes are free cells; rivalHome is set only in games with a rival.
struct Board
{
    std::array<Cell, BoardSize * BoardSize> cells{};
    Position playerHome;
    std::optional<Position> rivalHome;

    // The caller makes sure that p is inside.
    Cell &at(Position p) { return cells[index(p)]; }
    const Cell &at(Position p) const { return cells[index(p)]; }

    bool hasTreasure() const
    {
        for (const Cell &cell : cells)
            if (cell.kind == CellKind::Treasure)
                return true;
        return false;
    }

    static std::size_t index(Position p) { return static_cast<std::size_t>(p.y * BoardSize + p.x); }

    friend bool operator==(const Board &, const Board &) = default;
};

} // namespace server
