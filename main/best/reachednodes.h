#pragma once

#include "gamemodel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Without a rival: the most moves left with which a node, the treasures left and the player's
// cell, was reached. Open addressing in a table that doubles at half full.
class ReachedNodes
{
public:
    // Whether the node is new or now reached with more moves left; it is then noted.
    bool improves(std::uint64_t treasures, CellIndex player, std::int32_t movesLeft)
    {
        if (2 * (m_used + 1) > m_entries.size())
            grow();
        Entry &entry = find(m_entries, treasures, player);
        if (entry.movesLeft >= 0 && entry.movesLeft >= movesLeft)
            return false;
        m_used += entry.movesLeft < 0;
        entry = {treasures, player, movesLeft};
        return true;
    }

private:
    struct Entry
    {
        std::uint64_t treasures = 0;
        CellIndex player = 0;
        std::int32_t movesLeft = -1; // -1 for a free entry
    };

    static Entry &find(std::vector<Entry> &entries, std::uint64_t treasures, CellIndex player)
    {
        const std::size_t mask = entries.size() - 1;
        std::size_t at =
            static_cast<std::size_t>((treasures ^ static_cast<std::uint64_t>(player) << 56) *
                                         0x9E3779B97F4A7C15ULL >>
                                     20) &
            mask;
        while (entries[at].movesLeft >= 0 &&
               (entries[at].treasures != treasures || entries[at].player != player))
            at = (at + 1) & mask;
        return entries[at];
    }

    void grow()
    {
        std::vector<Entry> larger(std::max<std::size_t>(1024, 2 * m_entries.size()));
        for (const Entry &entry : m_entries)
            if (entry.movesLeft >= 0)
                find(larger, entry.treasures, entry.player) = entry;
        m_entries = std::move(larger);
    }

    std::vector<Entry> m_entries;
    std::size_t m_used = 0;
};
