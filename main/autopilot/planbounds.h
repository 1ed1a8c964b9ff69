#pragma once

#include "cellset.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace planning {

// Upper bounds on the Total of any plan from a node, from the untaken candidates' values and
// least costs: a candidate's least cost is never above its cost at any node, so the bounds are
// never too low. They hold only while valuesAddUp().
class PlanBounds
{
public:
    // Room larger than this leaves knapsack without an answer.
    static constexpr std::int64_t MaxKnapsackRoom = 1024;
    // What roomWithin gives when no room is too much.
    static constexpr std::int64_t UnlimitedRoom = std::numeric_limits<std::int64_t>::max() / 4;

    // The candidates' values come from the board.
    PlanBounds(const TBoard &board, CellSet candidates,
               const std::array<std::uint8_t, CellCount> &leastCosts);

    // Whether no sum of the candidates' values wraps around in 32 bits.
    bool valuesAddUp() const { return m_valuesAddUp; }

    std::int32_t value(int cell) const { return m_values[static_cast<std::size_t>(cell)]; }
    std::int32_t leastCost(int cell) const { return m_leastCosts[static_cast<std::size_t>(cell)]; }

    // The fractional knapsack of the untaken positive values within room moves, rounded down.
    // Inline, like roomWithin and leastUntakenCost: they run for candidates of every node.
    std::int64_t fractional(CellSet taken, std::int64_t room) const
    {
        std::int64_t sum = 0;
        for (const int cell : m_byRatio) {
            if (taken.contains(cell)) {
                continue;
            }
            if (leastCost(cell) > room) {
                return sum + std::int64_t{value(cell)} * room / leastCost(cell);
            }
            sum += value(cell);
            room -= leastCost(cell);
        }
        return sum;
    }

    // The most room for which fractional(taken, room) stays at most threshold; fractional grows
    // with the room, so it stays there for every smaller room too. -1 for a negative threshold.
    std::int64_t roomWithin(CellSet taken, std::int64_t threshold) const
    {
        if (threshold < 0) {
            return -1;
        }
        std::int64_t sum = 0;
        std::int64_t room = 0;
        for (const int cell : m_byRatio) {
            if (taken.contains(cell)) {
                continue;
            }
            if (sum + value(cell) > threshold) {
                // The largest part x of the cell's cost with value * x / cost <= threshold - sum.
                return room + ((threshold - sum + 1) * leastCost(cell) - 1) / value(cell);
            }
            sum += value(cell);
            room += leastCost(cell);
        }
        return UnlimitedRoom;
    }

    // The 0/1 knapsack of the same values within room moves, 0 or more: tighter than
    // fractional, and dearer.
    std::optional<std::int64_t> knapsack(CellSet taken, std::int64_t room) const;

    // The least cost of an untaken candidate, none when all are taken.
    std::optional<std::int32_t> leastUntakenCost(CellSet taken) const
    {
        for (const int cell : m_byLeastCost) {
            if (!taken.contains(cell)) {
                return leastCost(cell);
            }
        }
        return std::nullopt;
    }

private:
    // Cells in a chosen order; no heap, so that small searches stay cheap.
    class CellList
    {
    public:
        void append(int cell) { m_cells[m_size++] = static_cast<std::int8_t>(cell); }
        const std::int8_t *begin() const { return m_cells.data(); }
        const std::int8_t *end() const { return m_cells.data() + m_size; }
        std::int8_t *begin() { return m_cells.data(); }
        std::int8_t *end() { return m_cells.data() + m_size; }

    private:
        std::array<std::int8_t, CellCount> m_cells;
        std::size_t m_size = 0;
    };

    std::array<std::int32_t, CellCount> m_values;     // only for the candidates
    std::array<std::int32_t, CellCount> m_leastCosts; // only for the candidates
    CellList m_byLeastCost;                           // every candidate, the cheapest first
    CellList m_byRatio; // the positive ones, the best value per least cost first
    bool m_valuesAddUp = false;
};

} // namespace planning
