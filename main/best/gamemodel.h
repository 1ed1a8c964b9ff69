#pragma once

#include "game/gamestate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A cell as one number: y * 10 + x, so that ascending order is topmost, then leftmost.
using CellIndex = std::int32_t;

inline constexpr int CellCount = BoardSize * BoardSize;
inline constexpr std::size_t MaxModelTreasures = 64;

// What a reply shows, in the model's terms. Treasures are bits over the model's treasure list.
struct ModelState
{
    CellIndex player = 0;
    CellIndex rival = -1; // -1 without a rival
    std::int32_t movesLeft = 0;
    std::int32_t carried = 0;
    std::int32_t delivered = 0;
    std::int32_t rivalCarried = 0;
    std::int32_t rivalDelivered = 0;
    std::uint64_t treasures = 0;
    bool over = false; // the reply is "Konec hry"

    friend bool operator==(const ModelState &, const ModelState &) = default;
};

struct ModelTreasure
{
    CellIndex cell = 0;
    std::int32_t value = 0;
};

// Our server's rules, read from a game's first reply: a move off the board or into a wall is
// refused; any other costs one, picks up the treasure stepped onto and delivers at home what is
// carried; then the rival, when there is one, makes its move (carrying nothing, towards the
// nearest treasure, the topmost then leftmost of equally near; carrying something, towards its
// home; of the moves that shorten its walk the first of left, right, down, up). The game ends
// when the moves run out or no treasure is left and the player carries nothing.
class GameModel
{
public:
    // None when the state lies outside what the model covers: no home, a position off the
    // board, a rival without a home, more than MaxModelTreasures treasures.
    static std::optional<GameModel> of(const TGameState &state);

    // The state in the model's terms; none when the board is not this model's board with some
    // of its treasures gone, or a position lies off the board.
    std::optional<ModelState> read(const TGameState &state) const;

    bool accepts(CellIndex from, TMove move) const;
    // The reply to an accepted move.
    ModelState after(ModelState state, TMove move) const;

    // The player's first move of a shortest walk to target; none when there is no walk or the
    // player stands on it. The player walks over walls never and over treasures of a value
    // above 0 only.
    std::optional<TMove> towards(CellIndex from, CellIndex target) const;
    // Moves of the player's shortest walk; Unreachable when there is none.
    int distance(CellIndex from, CellIndex to) const
    {
        return m_playerDistance[static_cast<std::size_t>(from * CellCount + to)];
    }
    static constexpr int Unreachable = 255;

    const std::vector<ModelTreasure> &treasures() const { return m_treasures; }
    CellIndex home() const { return m_home; }
    bool hasRival() const { return m_rivalHome >= 0; }

private:
    using DistanceTable = std::array<std::uint8_t, CellCount * CellCount>;

    GameModel() = default;
    void fillDistances(DistanceTable &table, bool treasuresBlock) const;
    CellIndex rivalTarget(const ModelState &state) const;
    void rivalMoves(ModelState &state) const;
    int treasureAt(const ModelState &state, CellIndex cell) const;

    std::array<bool, CellCount> m_wall{};
    std::array<bool, CellCount> m_blocksPlayer{};
    std::vector<ModelTreasure> m_treasures;
    std::array<std::int8_t, CellCount> m_treasureAt{}; // index into m_treasures, -1 for none
    CellIndex m_home = -1;
    CellIndex m_rivalHome = -1;
    DistanceTable m_playerDistance{};
    DistanceTable m_rivalDistance{};
};

constexpr CellIndex cellIndex(TPoint p)
{
    return p.Y * BoardSize + p.X;
}

constexpr TPoint cellPoint(CellIndex cell)
{
    return {cell % BoardSize, cell / BoardSize};
}
