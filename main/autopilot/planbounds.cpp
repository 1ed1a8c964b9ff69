/*
 * Prepares the values and the two cell orders that the bounds walk through, and computes the 0/1
 * knapsack bound. Values and least costs are filled in before the sorts, whose comparisons read
 * them.
 */
#include "planbounds.h"

#include <algorithm>
#include <cstdlib>

namespace planning {

PlanBounds::PlanBounds(const TBoard &board, CellSet candidates,
                       const std::array<std::uint8_t, CellCount> &leastCosts)
{
    std::int64_t magnitudes = 0;
    candidates.forEach([&](int cell) {
        const std::size_t index = static_cast<std::size_t>(cell);
        m_values[index] = cellAt(board, cellPoint(cell)).Value;
        magnitudes += std::abs(std::int64_t{m_values[index]});
        m_leastCosts[index] = leastCosts[index];
        m_byLeastCost.append(cell);
        if (m_values[index] > 0) {
            m_byRatio.append(cell);
        }
    });
    // Magnitudes are summed because a plain sum could hide a wrap: 2000000000 twice and
    // -2000000000 once sum to a fitting number, yet the first two alone do not fit.
    m_valuesAddUp = magnitudes <= std::numeric_limits<std::int32_t>::max();
    // Ties go by cell, which keeps the orders the same from run to run.
    std::sort(m_byLeastCost.begin(), m_byLeastCost.end(), [&](int a, int b) {
        return leastCost(a) != leastCost(b) ? leastCost(a) < leastCost(b) : a < b;
    });
    std::sort(m_byRatio.begin(), m_byRatio.end(), [&](int a, int b) {
        // Compares value per cost without division: 10 at cost 4 gives 20 against 24 for 6 at cost
        // 2, so the latter goes first.
        const std::int64_t left = std::int64_t{value(a)} * leastCost(b);
        const std::int64_t right = std::int64_t{value(b)} * leastCost(a);
        return left != right ? left > right : a < b;
    });
}

std::optional<std::int64_t> PlanBounds::knapsack(CellSet taken, std::int64_t room) const
{
    if (room > MaxKnapsackRoom) {
        return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(room);
    std::array<std::int32_t, MaxKnapsackRoom + 1> best;
    std::fill_n(best.begin(), size + 1, 0);
    for (const int cell : m_byRatio) {
        const std::size_t cost = static_cast<std::size_t>(leastCost(cell));
        if (taken.contains(cell) || cost > size) {
            continue;
        }
        // Downwards, so that each treasure counts once: upwards, one of cost 2 would be added at 2
        // and again at 4.
        for (std::size_t within = size; within >= cost; --within) {
            best[within] = std::max(best[within], best[within - cost] + value(cell));
        }
    }
    return best[size];
}

} // namespace planning
