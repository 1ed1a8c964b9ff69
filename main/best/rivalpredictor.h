#pragma once

#include "gamemodel.h"
#include "rivalrule.h"

#include <cstdint>
#include <vector>

// A rule that fits the rival's turns as well as the prediction but picks its targets otherwise,
// and how much it weighs beside the prediction's RivalPredictor::PredictionWeight.
struct RivalAlternative
{
    RivalRule rule;
    std::int64_t weight = 0;
};

// Which rule the rival plays by, fitted to its observed steps. A family of plausible rules is
// tried on every turn seen; the first of those that missed least stands, while it missed at
// most one turn in four, yet as a guess while it missed one of the latest 16. When none
// stands, the rival is taken to head for the cell its recent steps approached most, or to stand
// still when they approached none. The rule that foresaw the whole of the last game is tried
// first in the next.
class RivalPredictor
{
public:
    RivalPredictor();

    // The rival's turn from the model's state before the player's move to the reply after it.
    void observe(const GameModel &model, const ModelState &before, TMove move,
                 const TGameState &after);
    RivalRule prediction(const GameModel &model, const ModelState &now) const;
    // The first rule of each other way to pick a target or to go home among those that fit as
    // well as the prediction; none when the prediction is a guess or the rival stays. Turns
    // alike so far tell them apart only later, while the moves they call for may differ now.
    std::vector<RivalAlternative> alternatives(const RivalRule &predicted) const;
    static constexpr std::int64_t PredictionWeight = 10000;
    // For a new game, against the same server as the last one, if any.
    void startOver();

    const std::vector<RivalRule> &family() const { return m_family; }
    // How many of the observed turns each rule of the family missed.
    const std::vector<std::uint32_t> &misses() const { return m_misses; }

private:
    RivalRule headingRule(const GameModel &model, const ModelState &now) const;

    std::vector<RivalRule> m_family;
    std::vector<std::uint32_t> m_misses;
    // The turn each rule missed last, counted from 1; 0 for none.
    std::vector<std::uint32_t> m_lastMiss;
    std::uint32_t m_turns = 0;
    // The rival's cells after the latest turns, oldest first.
    std::vector<CellIndex> m_recent;
    int m_lastSteps = 1;
};
