#pragma once

#include <array>
#include <cstdint>

// The four moves; the order is also the order of their ordinals.
enum class TMove : std::uint8_t { doleva, doprava, dolu, nahoru };

// A board position, 0-based; (-1, -1) means no position.
struct TPoint
{
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TPoint &, const TPoint &) = default;
};

inline constexpr TPoint NoPoint{-1, -1};

enum class TCellKind : std::uint8_t { ckEmpty = 0, ckWall = 1, ckTreasure = 2 };

// Value has a meaning only while Kind is ckTreasure, but survives other kinds.
struct TCell
{
    TCellKind Kind = TCellKind::ckEmpty;
    std::int32_t Value = 0;

    friend bool operator==(const TCell &, const TCell &) = default;
};

inline constexpr int BoardSize = 10;

// Indexed [X][Y].
using TBoard = std::array<std::array<TCell, BoardSize>, BoardSize>;

// Starts all zero: positions are (0, 0), not (-1, -1).
struct TGameState
{
    TBoard Board{};
    std::int32_t GameId = 0;
    std::int32_t MovesLeft = 0;
    TPoint PlayerPos;
    std::int32_t Carried = 0;
    std::int32_t Delivered = 0;
    TPoint HomePos;
    TPoint RivalPos;
    std::int32_t RivalCarried = 0;
    std::int32_t RivalDelivered = 0;
    TPoint RivalHomePos;
    bool HasRival = false;

    friend bool operator==(const TGameState &, const TGameState &) = default;
};

constexpr bool isOnBoard(TPoint p)
{
    return p.X >= 0 && p.X < BoardSize && p.Y >= 0 && p.Y < BoardSize;
}

// The caller makes sure that p is on the board.
inline const TCell &cellAt(const TBoard &board, TPoint p)
{
    return board[static_cast<std::size_t>(p.X)][static_cast<std::size_t>(p.Y)];
}

inline TCell &cellAt(TBoard &board, TPoint p)
{
    return board[static_cast<std::size_t>(p.X)][static_cast<std::size_t>(p.Y)];
}

constexpr TPoint movedBy(TPoint p, TMove move)
{
    switch (move) {
    case TMove::doleva:
        return {p.X - 1, p.Y};
    case TMove::doprava:
        return {p.X + 1, p.Y};
    case TMove::dolu:
        return {p.X, p.Y + 1};
    case TMove::nahoru:
        return {p.X, p.Y - 1};
    }
    return p;
}

// The letter sent on the wire: "L", "P", "D", "N".
constexpr char moveLetter(TMove move)
{
    constexpr std::array<char, 4> letters{'L', 'P', 'D', 'N'};
    return letters[static_cast<std::size_t>(move)];
}

// The Czech name, as the autopilot tool prints it.
constexpr const char *moveName(TMove move)
{
    constexpr std::array<const char *, 4> names{"doleva", "doprava", "dolu", "nahoru"};
    return names[static_cast<std::size_t>(move)];
}
