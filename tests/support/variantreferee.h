#pragma once

#include "game/gamestate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Rules of a referee that speaks our protocol but differs from poklady-server's.
struct VariantRules
{
    enum class Target {
        nearest,          // our server's
        valuePerDistance, // value / moves to it
        mostValuable,     // then the nearest
        nearestToPlayer,  // the treasure the player stands nearest to
        drawn,            // one drawn at random, until it is gone
    };
    Target target = Target::nearest;
    bool tiesLast = false;    // of equally good, the last in rows instead of the first
    bool collectsAll = false; // home only when no treasure is left
    bool rivalFirst = false;  // the rival moves before the player
    int rivalSteps = 1;
    bool newTreasures = false; // a treasure appears after each one picked up
    std::int32_t moveCost = 1;
};

struct NamedVariant
{
    std::string name;
    VariantRules rules;
};

// Our server's rules first, then each variant the best strategy is measured against.
const std::vector<NamedVariant> &ruleVariants();

// One game, played on a TGameState as the replies leave it: a refused move changes nothing, and
// once the game is over GameId is -1 and delivered() holds what the last reply announced.
class Referee
{
public:
    virtual ~Referee() = default;

    virtual void move(TMove move) = 0;
    virtual TGameState &state() = 0;
    virtual const TGameState &start() const = 0;
    virtual std::int64_t delivered() const = 0;
    bool over() { return state().GameId < 0; }
};

// A game on poklady-server's board for the seed (game id 1) under other rules.
class VariantReferee : public Referee
{
public:
    VariantReferee(std::uint64_t seed, int treasures, std::int32_t moves, bool withRival,
                   const VariantRules &rules);

    void move(TMove move) override;
    TGameState &state() override { return m_state; }
    const TGameState &start() const override { return m_start; }
    std::int64_t delivered() const override { return m_delivered; }
    bool over() const { return m_state.GameId < 0; }

private:
    void rivalStep();
    void pickUp(TPoint at, std::int32_t &carried);
    void addTreasure();
    int draw(int below);
    // Moves of the shortest walk over anything but walls to every cell; -1 where none.
    std::vector<int> walks(TPoint from) const;

    VariantRules m_rules;
    TGameState m_state;
    TGameState m_start;
    std::int64_t m_delivered = 0;
    std::uint64_t m_random;
    std::optional<TPoint> m_drawn;
};
