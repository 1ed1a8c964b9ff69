#pragma once

#include "cellset.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace planning {

// What one node of the search decides: its plan Total and the treasure that its plan fetches
// first, with that treasure's cost; cell -1 when nothing fits.
struct NodeChoice
{
    std::int32_t total = 0;
    std::int8_t cell = -1;
    std::uint8_t cost = 0;
};

// Moves used, both ends included; by default every number of them.
struct MovesRange
{
    std::int64_t low = std::numeric_limits<std::int64_t>::min() / 4;
    std::int64_t high = std::numeric_limits<std::int64_t>::max() / 4;

    static MovesRange from(std::int64_t low) { return {low, MovesRange{}.high}; }
    static MovesRange upTo(std::int64_t high) { return {MovesRange{}.low, high}; }

    // Keeps the moves used from which a step of the given cost lands within after.
    void narrowToStep(const MovesRange &after, std::int32_t cost)
    {
        low = std::max(low, after.low - cost);
        high = std::min(high, after.high - cost);
    }
};

// A node's choice with the moves used for which it holds, the treasures taken staying the same.
struct RememberedChoice
{
    NodeChoice choice;
    MovesRange holdsFor;
};

// Remembered choices by treasures taken, each for its range of moves used. Bounded: a full
// table overwrites, which costs only a search again. All inline: it serves every node, and
// calls out of line cost small searches a tenth of their time.
class ChoiceMemo
{
public:
    // A choice that holds for movesUsed.
    std::optional<RememberedChoice> find(CellSet taken, std::int32_t movesUsed) const
    {
        if (m_entries.empty()) {
            return std::nullopt;
        }
        const std::size_t home = slotOf(taken, m_entries.size());
        for (std::size_t probe = 0; probe < Probes; ++probe) {
            const Entry &entry = m_entries[(home + probe) & (m_entries.size() - 1)];
            if (!entry.used) {
                return std::nullopt;
            }
            if (entry.taken == taken && entry.low <= movesUsed && movesUsed <= entry.high) {
                return RememberedChoice{{entry.total, entry.cell, entry.cost},
                                        {entry.low, entry.high}};
            }
        }
        return std::nullopt;
    }

    void insert(CellSet taken, const RememberedChoice &remembered)
    {
        if (m_entries.size() < MaxEntries && m_used * 2 >= m_entries.size()) {
            grow();
        }
        // Moves used never leave the 32-bit range, so the range's ends may be cut to it.
        constexpr std::int64_t Lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t Highest = std::numeric_limits<std::int32_t>::max();
        const Entry entry{taken,
                          static_cast<std::int32_t>(std::max(remembered.holdsFor.low, Lowest)),
                          static_cast<std::int32_t>(std::min(remembered.holdsFor.high, Highest)),
                          remembered.choice.total,
                          remembered.choice.cell,
                          remembered.choice.cost,
                          true};
        m_used += place(m_entries, entry) ? 1 : 0;
    }

private:
    // 32 bytes, so that an entry never straddles two cache lines.
    struct Entry
    {
        CellSet taken;
        std::int32_t low = 0;
        std::int32_t high = 0;
        std::int32_t total = 0;
        std::int8_t cell = -1;
        std::uint8_t cost = 0;
        bool used = false;
    };

    static constexpr std::size_t MinEntries = 16;
    static constexpr std::size_t MaxEntries = std::size_t{1} << 20;
    static constexpr std::size_t Probes = 16;

    static std::size_t slotOf(CellSet taken, std::size_t size)
    {
        std::uint64_t h = taken.low * 0x9E3779B97F4A7C15u ^ taken.high * 0xC2B2AE3D27D4EB4Fu;
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9u;
        h ^= h >> 29;
        return static_cast<std::size_t>(h) & (size - 1);
    }

    // Whether the entry took a free slot rather than overwriting one.
    static bool place(std::vector<Entry> &entries, const Entry &entry)
    {
        const std::size_t home = slotOf(entry.taken, entries.size());
        for (std::size_t probe = 0; probe < Probes; ++probe) {
            Entry &slot = entries[(home + probe) & (entries.size() - 1)];
            if (!slot.used) {
                slot = entry;
                return true;
            }
        }
        entries[home] = entry;
        return false;
    }

    void grow()
    {
        std::vector<Entry> bigger(m_entries.empty() ? MinEntries
                                                    : std::min(m_entries.size() * 4, MaxEntries));
        m_used = 0;
        for (const Entry &entry : m_entries) {
            if (entry.used) {
                m_used += place(bigger, entry) ? 1 : 0;
            }
        }
        m_entries = std::move(bigger);
    }

    std::vector<Entry> m_entries;
    std::size_t m_used = 0;
};

} // namespace planning
