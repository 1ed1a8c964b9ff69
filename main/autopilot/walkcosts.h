#pragma once

#include "cellset.h"

#include <array>
#include <cstdint>

namespace planning {

// The PathCosts from home that one walk found.
struct HomeCosts
{
    CellSet reached;
    std::array<std::uint8_t, CellCount> cost; // meaningful for the reached cells only
};

// PathCost from home, an enterable cell, to every target that a walk over passable cells
// reaches; the target itself need not be passable. Inline: it runs once for every node.
inline HomeCosts walkCosts(int home, CellSet passable, CellSet targets)
{
    HomeCosts costs;
    CellSet visited = CellSet::single(home);
    CellSet frontier = visited;
    std::uint8_t cost = 2;
    while (!frontier.isEmpty() && costs.reached != targets) {
        const CellSet found = neighboursOf(frontier) & ~visited;
        visited = visited | found;
        const CellSet hits = found & targets;
        hits.forEach([&](int cell) { costs.cost[static_cast<std::size_t>(cell)] = cost; });
        costs.reached = costs.reached | hits;
        frontier = found & passable;
        ++cost;
    }
    return costs;
}

} // namespace planning
