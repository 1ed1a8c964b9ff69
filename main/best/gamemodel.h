#pragma once

#include "game/gamestate.h"
#include "moverules.h"
#include "rivalrule.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

inline constexpr std::size_t MaxModelTreasures = 64;

// What a reply shows, in the model's terms. Treasures are bits over the model's treasure list;
// moves left count moves of the learnt cost.
struct ModelState
{
    CellIndex player = 0;
    CellIndex rival = -1; // -1 without a rival
    std::int32_t movesLeft = 0;
    std::int64_t carried = 0;
    std::int64_t delivered = 0;
    std::int64_t rivalCarried = 0;
    std::int64_t rivalDelivered = 0;
    std::uint64_t treasures = 0;
    bool over = false; // the reply is "Konec hry"

    friend bool operator==(const ModelState &, const ModelState &) = default;
};

struct ModelTreasure
{
    CellIndex cell = 0;
    std::int32_t value = 0;
};

// The rules as one reply's board and what the earlier replies taught: a move off the board or
// into a wall, shown or learnt, is refused; any other picks up the treasure stepped onto and
// delivers at home what is carried; the rival, when one plays, walks by the rule its steps
// fitted. The game ends when the moves run out or no treasure is left and the player carries
// nothing.
class GameModel
{
public:
    // None when the player or its home stands off the board. A rival off the board, or without
    // its home on it, is left out; of more than MaxModelTreasures treasures the most valuable.
    static std::optional<GameModel> of(const TGameState &state, const MoveRules &rules = {},
                                       const GameModel *earlier = nullptr);

    // The state in the model's terms; none when the board is not this model's board with some
    // of its treasures gone, or a position is not the model's.
    std::optional<ModelState> read(const TGameState &state) const;

    bool accepts(CellIndex from, TMove move) const;
    // The reply to an accepted move, the rival walking by its rule or by the one given.
    ModelState after(ModelState state, TMove move) const { return after(state, move, m_rival); }
    ModelState after(ModelState state, TMove move, const RivalRule &rival) const
    {
        play(state, move, rival);
        return state;
    }
    // The same in place, for the searches' walks.
    void play(ModelState &state, TMove move) const { play(state, move, m_rival); }
    void play(ModelState &state, TMove move, const RivalRule &rival) const;

    // The player's first move of a shortest walk to target; none when there is no walk or the
    // player stands on it. The player walks over walls never and over treasures of a value
    // above 0 only.
    std::optional<TMove> towards(CellIndex from, CellIndex target) const;
    // Moves of the player's shortest walk; Unreachable when there is none.
    int distance(CellIndex from, CellIndex to) const
    {
        return m_distances->player[static_cast<std::size_t>(from * CellCount + to)];
    }
    // Moves of the rival's shortest walk, over anything but walls.
    int rivalDistance(CellIndex from, CellIndex to) const
    {
        return m_distances->rival[static_cast<std::size_t>(from * CellCount + to)];
    }
    static constexpr int Unreachable = 255;

    const std::vector<ModelTreasure> &treasures() const { return m_treasures; }
    // The treasure's index in treasures(), -1 for a cell without one.
    int treasureIndex(CellIndex cell) const { return m_treasureAt[static_cast<std::size_t>(cell)]; }
    CellIndex home() const { return m_home; }
    CellIndex rivalHome() const { return m_rivalHome; }
    bool hasRival() const { return m_rivalHome >= 0; }
    // Whether the rival moves at all by its rule; the searches then play every walk out.
    bool rivalPlays() const { return hasRival() && m_rival.target != RivalTarget::stays; }
    const RivalRule &rivalRule() const { return m_rival; }
    // Whether the board a few moves on is not what the model foresees: treasures appear, or the
    // rival follows no known rule. Routes then plan the next moves only, fetching soonest.
    bool foreseesLittle() const
    {
        return m_rules.treasuresAppear() || (hasRival() && m_rival.guessed);
    }
    const MoveRules &rules() const { return m_rules; }
    void setRivalRule(const RivalRule &rule) { m_rival = rule; }

private:
    using DistanceTable = std::array<std::uint8_t, CellCount * CellCount>;
    struct Distances
    {
        std::array<bool, CellCount> wall{};
        std::array<bool, CellCount> blocksPlayer{};
        DistanceTable player{};
        DistanceTable rival{};
    };

    GameModel() = default;
    static void fill(DistanceTable &table, const std::array<bool, CellCount> &wall,
                     const std::array<bool, CellCount> &blocked);
    CellIndex rivalTarget(const ModelState &state, const RivalRule &rule) const;
    void rivalStep(ModelState &state, const RivalRule &rule) const;
    int treasureAt(const ModelState &state, CellIndex cell) const;

    // The rival's target where its last step led; the searches' walks ask from there next.
    struct TargetMemo
    {
        RivalRule rule;
        std::uint64_t treasures = 0;
        CellIndex rival = -1;
        bool carrying = false;
        CellIndex target = -1;
    };
    mutable TargetMemo m_targetMemo;

    // Shared by the models of one game while the walls and the blocking treasures stay.
    std::shared_ptr<const Distances> m_distances;
    MoveRules m_rules;
    std::vector<ModelTreasure> m_treasures;
    std::array<std::int8_t, CellCount> m_treasureAt{}; // index into m_treasures, -1 for none
    std::array<bool, CellCount> m_leftOut{};           // a treasure beyond MaxModelTreasures
    CellIndex m_home = -1;
    CellIndex m_rivalHome = -1;
    RivalRule m_rival;
};
