#include "plansearch.h"

#include "cellset.h"
#include "outcomememo.h"
#include "walkcosts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>

// The search gives the exhaustive search's result on every board without its factorial cost:
// - A node of the exhaustive search depends only on the treasures taken and the moves used. Its
//   outcome is remembered under the taken set, with the range of moves used over which every
//   decision in it stays the same. One breadth-first search from home, on bit sets, gives the
//   costs of all treasures of a node at once.
// - Once a candidate's sub-total is positive, the scan keeps the first greatest one; so the
//   candidates go best upper bound first, and those that cannot beat the best so far are
//   skipped. The bounds are knapsacks of the untaken positive values, weighed with the costs on
//   the board without treasures: taking treasures only opens walks, so these costs are never
//   too high and the bounds never too low. The fractional knapsack decides first, the 0/1 one
//   where that fails.
// - A candidate after which nothing can fit by those costs has sub-total 0 without a search.
// - Bounds and that test serve only when no sum of moves or values can wrap around in 32 bits;
//   otherwise the candidates go in scan order, with the same wrapping arithmetic.
// - Memory stays bounded: the memo holds at most 2^20 entries (32 MiB) and overwrites old ones
//   when full, which costs only recomputation; the recursion is one level per treasure taken.

using namespace planning;

namespace {

constexpr std::int32_t MaxCost = CellCount;
constexpr std::int64_t MaxKnapsackRoom = 1024;

std::int32_t wrappingSum(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Cells in an order of the search's choosing; no heap, so that small searches stay cheap.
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

bool hasTreasure(const TBoard &board)
{
    for (const auto &column : board) {
        for (const TCell &cell : column) {
            if (cell.Kind == TCellKind::ckTreasure) {
                return true;
            }
        }
    }
    return false;
}

class FastPlanSearch
{
public:
    FastPlanSearch(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                   std::int32_t movesUsed)
        : m_movesLeft(movesLeft), m_startMovesUsed(movesUsed),
          m_exactMoves(movesUsed <= std::numeric_limits<std::int32_t>::max() - MaxCost &&
                       movesLeft <= std::numeric_limits<std::int32_t>::max() - MaxCost)
    {
        if (!isOnBoard(homePos) || cellAt(board, homePos).Kind == TCellKind::ckWall) {
            return;
        }
        // A board without treasures costs no more than the exhaustive search's one scan.
        if (!hasTreasure(board)) {
            return;
        }
        readBoard(board, m_walls, m_treasures);
        m_treasures.forEach([&](int cell) {
            m_values[static_cast<std::size_t>(cell)] = cellAt(board, cellPoint(cell)).Value;
        });
        m_home = cellIndex(homePos);
        findCandidates();
    }

    TPlanResult plan()
    {
        TPlanResult result;
        if (m_candidates.isEmpty()) {
            return result;
        }
        CellSet taken;
        std::int32_t movesUsed = m_startMovesUsed;
        Outcome outcome = compute(taken, movesUsed).outcome;
        result.Total = outcome.total;
        // Each node's plan is its choice's plan with the choice appended, so the choices from
        // the top down come out in reverse.
        while (outcome.cell >= 0) {
            result.Targets.push_back(cellPoint(outcome.cell));
            taken = taken.with(outcome.cell);
            movesUsed = wrappingSum(movesUsed, outcome.cost);
            std::int64_t leafLow = 0;
            outcome = surelyLeaf(taken, movesUsed, 0, leafLow) ? Outcome{}
                                                               : solve(taken, movesUsed).outcome;
        }
        std::reverse(result.Targets.begin(), result.Targets.end());
        return result;
    }

private:
    // A fitting candidate of one node.
    struct Candidate
    {
        std::int64_t bound = 0;     // of its sub-plan total
        std::int64_t leafLow = 0;   // for a sure leaf, the least moves used that keep it one
        std::int32_t movesUsed = 0; // once it is taken
        std::int32_t sub = 0;       // its sub-plan total, once known
        std::int8_t cell = -1;
        std::uint8_t cost = 0;
        bool known = false;
        bool leaf = false;
    };

    // The treasures that can ever be taken, with a least possible cost each: the cost on the
    // board with every treasure taken. With one or two treasures the bounds matter too little
    // to pay for that search, and the distance (plus 1) serves instead.
    void findCandidates()
    {
        Costs open;
        if (m_treasures.count() <= 2) {
            open.reached = m_treasures;
            m_treasures.forEach([&](int cell) {
                const TPoint p = cellPoint(cell);
                const TPoint home = cellPoint(m_home);
                open.cost[static_cast<std::size_t>(cell)] =
                    static_cast<std::uint8_t>(std::abs(p.X - home.X) + std::abs(p.Y - home.Y) + 1);
            });
        } else {
            walkCosts(m_home, ~m_walls, m_treasures & ~CellSet::single(m_home), open);
            if (m_treasures.contains(m_home)) {
                open.reached = open.reached.with(m_home);
                open.cost[static_cast<std::size_t>(m_home)] = 1;
            }
        }
        std::int64_t valueSum = 0;
        open.reached.forEach([&](int cell) {
            const std::size_t index = static_cast<std::size_t>(cell);
            m_leastCost[index] = open.cost[index];
            if (m_exactMoves && m_startMovesUsed + m_leastCost[index] > m_movesLeft) {
                return;
            }
            m_candidates = m_candidates.with(cell);
            m_byLeastCost.append(cell);
            if (m_values[index] > 0) {
                m_byRatio.append(cell);
            }
            valueSum += m_values[index] < 0 ? -std::int64_t{m_values[index]} : m_values[index];
        });
        m_pruning = m_exactMoves && valueSum <= std::numeric_limits<std::int32_t>::max();
        // Ties go by cell, which keeps the orders the same from run to run.
        std::sort(m_byLeastCost.begin(), m_byLeastCost.end(), [&](int a, int b) {
            return leastCost(a) != leastCost(b) ? leastCost(a) < leastCost(b) : a < b;
        });
        std::sort(m_byRatio.begin(), m_byRatio.end(), [&](int a, int b) {
            const std::int64_t left = std::int64_t{value(a)} * leastCost(b);
            const std::int64_t right = std::int64_t{value(b)} * leastCost(a);
            return left != right ? left > right : a < b;
        });
    }

    std::int32_t value(int cell) const { return m_values[static_cast<std::size_t>(cell)]; }
    std::int32_t leastCost(int cell) const { return m_leastCost[static_cast<std::size_t>(cell)]; }

    void costsAt(CellSet taken, Costs &costs) const
    {
        const CellSet untaken = m_treasures & ~taken;
        if (untaken.contains(m_home)) {
            // No walk starts on a treasure; only the walk to itself exists.
            costs.reached = m_candidates & CellSet::single(m_home);
            costs.cost[static_cast<std::size_t>(m_home)] = 1;
            return;
        }
        walkCosts(m_home, ~(m_walls | untaken), m_candidates & untaken, costs);
    }

    // The fractional knapsack of the untaken positive values within room moves, weighed with
    // least costs, rounded down: never below the total of any plan from such a node.
    std::int64_t bound(CellSet taken, std::int64_t room) const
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

    // The most room for which bound(taken, room) stays at most threshold; bound grows with the
    // room, so it stays there for every smaller room.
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
        return MovesRange{}.high;
    }

    // The 0/1 knapsack of the same values and costs: tighter than bound, and dearer, so it
    // only serves where bound cannot decide. No value above MaxKnapsackRoom.
    std::optional<std::int64_t> knapsack(CellSet taken, std::int64_t room) const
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
            for (std::size_t within = size; within >= cost; --within) {
                best[within] = std::max(best[within], best[within - cost] + value(cell));
            }
        }
        return best[size];
    }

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

    // Whether nothing surely fits after taking a candidate of the given cost, by the least
    // costs; if so, low is the least moves used before it for which that stays true.
    bool surelyLeaf(CellSet taken, std::int32_t movesUsed, std::int32_t cost,
                    std::int64_t &low) const
    {
        if (!m_exactMoves) {
            return false;
        }
        const std::optional<std::int32_t> least = leastUntakenCost(taken);
        if (!least) {
            low = MovesRange{}.low;
            return true;
        }
        low = std::int64_t{m_movesLeft} - *least + 1 - cost;
        return movesUsed + *least > m_movesLeft;
    }

    // The Total of the node after taking a candidate of the given cost; narrows range to the
    // moves used for which it holds.
    std::int32_t deeperTotal(CellSet taken, std::int32_t movesUsed, std::int32_t cost,
                             MovesRange &range)
    {
        const Solved deeper = solve(taken, movesUsed);
        range.atLeast(deeper.range.low - cost);
        range.atMost(deeper.range.high - cost);
        return deeper.outcome.total;
    }

    void narrowByFit(std::int32_t movesUsed, std::int32_t cost, MovesRange &range) const
    {
        if (wrappingSum(movesUsed, cost) > m_movesLeft) {
            range.atLeast(std::int64_t{m_movesLeft} - cost + 1);
        } else {
            range.atMost(std::int64_t{m_movesLeft} - cost);
        }
    }

    // Whether the candidate's sub-plan total surely stays at most limit.
    bool cannotBeat(CellSet taken, const Candidate &candidate, std::int64_t limit) const
    {
        if (candidate.bound <= limit) {
            return true;
        }
        const std::optional<std::int64_t> tighter =
            knapsack(taken, std::int64_t{m_movesLeft} - candidate.movesUsed);
        return tighter && *tighter <= limit;
    }

    Solved solve(CellSet taken, std::int32_t movesUsed)
    {
        if (const std::optional<Solved> known = m_memo.find(taken, movesUsed)) {
            return *known;
        }
        const Solved solved = compute(taken, movesUsed);
        m_memo.insert(taken, solved);
        return solved;
    }

    // One node, not remembered: the top one is never met again.
    Solved compute(CellSet taken, std::int32_t movesUsed)
    {
        Costs costs;
        costsAt(taken, costs);
        MovesRange range;
        // With two candidates or fewer the bounds cannot pay for themselves.
        const bool fewCandidates = costs.reached.count() <= 2;
        Outcome outcome = m_pruning && !fewCandidates
                              ? chooseByBounds(taken, movesUsed, costs, range)
                              : chooseInScanOrder(taken, movesUsed, costs, range);
        if (outcome.cell >= 0) {
            outcome.total = wrappingSum(outcome.total, value(outcome.cell));
        }
        if (!m_exactMoves) {
            range = {movesUsed, movesUsed};
        }
        return {outcome, range};
    }

    // The scan of the exhaustive search as it stands; the outcome's total is the kept
    // sub-plan's.
    Outcome chooseInScanOrder(CellSet taken, std::int32_t movesUsed, const Costs &costs,
                              MovesRange &range)
    {
        Outcome kept;
        costs.reached.forEach([&](int cell) {
            const std::uint8_t cost = costs.cost[static_cast<std::size_t>(cell)];
            narrowByFit(movesUsed, cost, range);
            const std::int32_t deeperMovesUsed = wrappingSum(movesUsed, cost);
            if (deeperMovesUsed > m_movesLeft) {
                return;
            }
            const CellSet deeperTaken = taken.with(cell);
            std::int32_t sub = 0;
            std::int64_t leafLow = 0;
            if (surelyLeaf(deeperTaken, deeperMovesUsed, cost, leafLow)) {
                range.atLeast(leafLow);
            } else {
                sub = deeperTotal(deeperTaken, deeperMovesUsed, cost, range);
            }
            if (kept.total < sub || kept.total == 0) {
                kept = {sub, static_cast<std::int8_t>(cell), cost};
            }
        });
        return kept;
    }

    // The same choice as the scan, found with bounds. Once any sub-total is positive, the scan
    // keeps the first greatest one: every candidate before it is at most 0 and so replaced,
    // and after it only a strictly greater one replaces it. So the candidates go best bound
    // first and those whose bound cannot beat the best so far are skipped. Only when no
    // sub-total is positive does the scan order matter, and then every one is known.
    Outcome chooseByBounds(CellSet taken, std::int32_t movesUsed, const Costs &costs,
                           MovesRange &range)
    {
        const std::size_t begin = m_stack.size();
        costs.reached.forEach([&](int cell) {
            const std::uint8_t cost = costs.cost[static_cast<std::size_t>(cell)];
            narrowByFit(movesUsed, cost, range);
            Candidate candidate;
            candidate.movesUsed = wrappingSum(movesUsed, cost);
            if (candidate.movesUsed > m_movesLeft) {
                return;
            }
            candidate.cell = static_cast<std::int8_t>(cell);
            candidate.cost = cost;
            const CellSet deeperTaken = taken.with(cell);
            if (surelyLeaf(deeperTaken, candidate.movesUsed, cost, candidate.leafLow)) {
                candidate.leaf = candidate.known = true;
            } else if (const std::optional<Solved> deeper =
                           m_memo.find(deeperTaken, candidate.movesUsed)) {
                candidate.sub = deeper->outcome.total;
                candidate.known = true;
                range.atLeast(deeper->range.low - cost);
                range.atMost(deeper->range.high - cost);
            } else {
                candidate.bound =
                    bound(deeperTaken, std::int64_t{m_movesLeft} - candidate.movesUsed);
            }
            m_stack.push_back(candidate);
        });
        const std::size_t end = m_stack.size();

        Outcome best;
        const auto consider = [&](const Candidate &candidate) {
            if (candidate.sub > best.total ||
                (candidate.sub == best.total && best.total > 0 && candidate.cell < best.cell)) {
                best = {candidate.sub, candidate.cell, candidate.cost};
            }
        };
        const auto threshold = [&](std::int8_t cell) {
            return cell < best.cell ? std::int64_t{best.total} - 1 : std::int64_t{best.total};
        };

        std::array<std::uint8_t, CellCount> order;
        std::size_t contenders = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (m_stack[i].known) {
                consider(m_stack[i]);
            } else if (m_stack[i].bound > 0) {
                order[contenders++] = static_cast<std::uint8_t>(i - begin);
            }
        }
        std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(contenders),
                  [&](std::uint8_t a, std::uint8_t b) {
                      const Candidate &x = m_stack[begin + a];
                      const Candidate &y = m_stack[begin + b];
                      return x.bound != y.bound ? x.bound > y.bound : x.cell < y.cell;
                  });
        for (std::size_t k = 0; k < contenders; ++k) {
            const std::size_t i = begin + order[k];
            const Candidate candidate = m_stack[i];
            if (best.total > 0 &&
                cannotBeat(taken.with(candidate.cell), candidate, threshold(candidate.cell))) {
                continue;
            }
            const std::int32_t sub =
                deeperTotal(taken.with(candidate.cell), candidate.movesUsed, candidate.cost, range);
            m_stack[i].sub = sub;
            m_stack[i].known = true;
            consider(m_stack[i]);
        }

        if (best.total > 0) {
            // Every candidate not searched must stay unable to beat the choice.
            for (std::size_t i = begin; i < end; ++i) {
                const Candidate &candidate = m_stack[i];
                if (candidate.leaf) {
                    range.atLeast(candidate.leafLow);
                } else if (!candidate.known) {
                    // Its skip holds for every room up to the one it was decided for, and by
                    // bound maybe beyond.
                    const std::int64_t room =
                        std::max(std::int64_t{m_movesLeft} - candidate.movesUsed,
                                 roomWithin(taken.with(candidate.cell), threshold(candidate.cell)));
                    range.atLeast(std::int64_t{m_movesLeft} - room - candidate.cost);
                }
            }
            m_stack.resize(begin);
            return best;
        }

        Outcome kept;
        for (std::size_t i = begin; i < end; ++i) {
            const Candidate candidate = m_stack[i];
            std::int32_t sub = candidate.sub;
            if (candidate.leaf) {
                range.atLeast(candidate.leafLow);
            } else if (!candidate.known) {
                sub = deeperTotal(taken.with(candidate.cell), candidate.movesUsed, candidate.cost,
                                  range);
            }
            if (kept.total < sub || kept.total == 0) {
                kept = {sub, candidate.cell, candidate.cost};
            }
        }
        m_stack.resize(begin);
        return kept;
    }

    std::int32_t m_movesLeft;
    std::int32_t m_startMovesUsed;
    // No sum of moves can wrap around: every node's moves used stay below the maximum minus
    // the largest cost.
    bool m_exactMoves;
    // No sum of values can wrap around either, so bounds compare as plain integers.
    bool m_pruning = false;
    int m_home = 0;
    CellSet m_walls;
    CellSet m_treasures;
    CellSet m_candidates;
    std::array<std::int32_t, CellCount> m_values;    // only for the treasures
    std::array<std::int32_t, CellCount> m_leastCost; // only for the candidates
    CellList m_byLeastCost;
    CellList m_byRatio;             // positive values, the best value per least cost first
    std::vector<Candidate> m_stack; // the candidates of the nodes on the way down
    OutcomeMemo m_memo;
};

} // namespace

TPlanResult SearchPlan(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                       std::int32_t movesUsed)
{
    return FastPlanSearch(board, homePos, movesLeft, movesUsed).plan();
}

TPlanResult ComputeBestPlan(const TGameState &state)
{
    return SearchPlan(state.Board, state.HomePos, state.MovesLeft, 0);
}
