#include "rivalpredictor.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::size_t RecentTurns = 4;
constexpr int MaxGuessedSteps = 10;
constexpr std::uint32_t OutOfTheRunning = 1U << 30;
// A rule that missed one turn in this many still foresees a rival of no rule better than its
// heading does.
constexpr std::uint32_t TurnsPerMiss = 4;
// A rule that missed lately foresees the next moves at best, as the rival may follow none. One
// that foresaw this many turns since is trusted again: a rule that misses rarely, on ties
// broken otherwise, is still worth planning a whole route by.
constexpr std::uint32_t TrustedAfterTurns = 16;
// Beside the prediction's RivalPredictor::PredictionWeight: little, as the first rule that fits
// is the likelier, yet enough to choose between moves the prediction finds equal. Going home
// after each treasure or not is only seen at the rival's first, and weighs more.
constexpr std::int64_t OtherTargetWeight = 300;
constexpr std::int64_t OtherHomeGoingWeight = 500;
// Moving before the player or after it is seen only where both reach for one treasure.
constexpr std::int64_t OtherTurnOrderWeight = 1500;

} // namespace

RivalPredictor::RivalPredictor()
{
    // Our server's rule first: before any turn of the first game is seen, and among rules that
    // fit equally, it is the one taken.
    m_family.push_back({});
    m_family.push_back({.target = RivalTarget::stays});
    for (const RivalTarget target :
         {RivalTarget::nearest, RivalTarget::valuePerDistance, RivalTarget::valuePerWalk,
          RivalTarget::mostValuable, RivalTarget::nearestToPlayer})
        for (const int steps : {1, 2, 3})
            for (const bool movesFirst : {false, true})
                for (const bool collectsAll : {false, true})
                    for (const TieOrder ties : {TieOrder::rowsFirst, TieOrder::rowsLast,
                                                TieOrder::columnsFirst, TieOrder::columnsLast})
                        for (const bool upFirst : {false, true}) {
                            const RivalRule rule{target,     ties,  upFirst, collectsAll,
                                                 movesFirst, steps, -1};
                            if (rule != m_family.front())
                                m_family.push_back(rule);
                        }
    m_misses.assign(m_family.size(), 0);
    m_lastMiss.assign(m_family.size(), 0);
}

void RivalPredictor::startOver()
{
    // A rule that foresaw every turn of the last game leads the next one's: the server is
    // likely the same, and rules alike until the rival's first treasure part only then.
    if (const auto fewest = std::min_element(m_misses.begin(), m_misses.end()); *fewest == 0) {
        const auto first = m_family.begin() + (fewest - m_misses.begin());
        std::rotate(m_family.begin(), first, first + 1);
    }
    std::fill(m_misses.begin(), m_misses.end(), 0);
    std::fill(m_lastMiss.begin(), m_lastMiss.end(), 0);
    m_turns = 0;
    m_recent.clear();
    m_lastSteps = 1;
}

void RivalPredictor::observe(const GameModel &model, const ModelState &before, TMove move,
                             const TGameState &after)
{
    if (!model.hasRival() || !after.HasRival || !isOnBoard(after.RivalPos))
        return;
    const CellIndex rival = cellIndex(after.RivalPos);
    // Rules far behind the best would not stand again for long: they are tried no more.
    const std::uint32_t fewest = *std::min_element(m_misses.begin(), m_misses.end());
    for (std::size_t i = 0; i < m_family.size(); ++i) {
        if (m_misses[i] > fewest + 2 + m_turns / 10) {
            m_misses[i] = OutOfTheRunning;
            continue;
        }
        const ModelState predicted = model.after(before, move, m_family[i]);
        if (predicted.rival != rival || predicted.rivalCarried != after.RivalCarried ||
            predicted.rivalDelivered != after.RivalDelivered) {
            ++m_misses[i];
            m_lastMiss[i] = m_turns + 1;
        }
    }
    ++m_turns;
    if (m_recent.empty())
        m_recent.push_back(before.rival);
    const int walked = model.rivalDistance(m_recent.back(), rival);
    m_lastSteps = std::clamp(walked, 1, MaxGuessedSteps);
    m_recent.push_back(rival);
    if (m_recent.size() > RecentTurns + 1)
        m_recent.erase(m_recent.begin());
}

RivalRule RivalPredictor::prediction(const GameModel &model, const ModelState &now) const
{
    if (!model.hasRival())
        return {};
    const auto fewest = std::min_element(m_misses.begin(), m_misses.end());
    const auto first = static_cast<std::size_t>(fewest - m_misses.begin());
    if (*fewest == 0)
        return m_family[first];
    if (*fewest * TurnsPerMiss > m_turns)
        return headingRule(model, now);
    RivalRule rule = m_family[first];
    rule.guessed = m_lastMiss[first] + TrustedAfterTurns > m_turns;
    return rule;
}

RivalRule RivalPredictor::headingRule(const GameModel &model, const ModelState &now) const
{
    RivalRule rule{.target = RivalTarget::stays, .guessed = true};
    if (m_recent.size() < 2)
        return rule;
    const CellIndex oldest = m_recent.front();
    int bestGain = 0;
    int bestLeft = GameModel::Unreachable;
    const auto consider = [&](CellIndex cell) {
        const int gain = model.rivalDistance(oldest, cell) - model.rivalDistance(now.rival, cell);
        const int left = model.rivalDistance(now.rival, cell);
        if (left == GameModel::Unreachable || gain <= 0)
            return;
        if (gain > bestGain || (gain == bestGain && left < bestLeft)) {
            bestGain = gain;
            bestLeft = left;
            rule = {
                .target = RivalTarget::cell, .steps = m_lastSteps, .cell = cell, .guessed = true};
        }
    };
    for (std::uint64_t left = now.treasures; left != 0; left &= left - 1)
        consider(model.treasures()[static_cast<std::size_t>(std::countr_zero(left))].cell);
    consider(model.rivalHome());
    return rule;
}

std::vector<RivalAlternative> RivalPredictor::alternatives(const RivalRule &predicted) const
{
    std::vector<RivalAlternative> found;
    if (predicted.guessed || predicted.target == RivalTarget::stays)
        return found;
    const std::uint32_t fewest = *std::min_element(m_misses.begin(), m_misses.end());
    for (std::size_t i = 0; i < m_family.size(); ++i) {
        const RivalRule &rule = m_family[i];
        const bool otherTarget = rule.target != predicted.target;
        const bool otherHomeGoing = rule.collectsAll != predicted.collectsAll;
        const bool otherTurnOrder = rule.movesFirst != predicted.movesFirst;
        if (m_misses[i] != fewest || rule.target == RivalTarget::stays ||
            (!otherTarget && !otherHomeGoing && !otherTurnOrder))
            continue;
        const bool seen = std::any_of(found.begin(), found.end(), [&](const RivalAlternative &a) {
            return a.rule.target == rule.target && a.rule.collectsAll == rule.collectsAll &&
                   a.rule.movesFirst == rule.movesFirst;
        });
        if (seen)
            continue;
        std::int64_t weight = PredictionWeight;
        if (otherTarget)
            weight = weight * OtherTargetWeight / PredictionWeight;
        if (otherHomeGoing)
            weight = weight * OtherHomeGoingWeight / PredictionWeight;
        if (otherTurnOrder)
            weight = weight * OtherTurnOrderWeight / PredictionWeight;
        found.push_back({rule, weight});
    }
    return found;
}
