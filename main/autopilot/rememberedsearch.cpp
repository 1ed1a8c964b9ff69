#include "rememberedsearch.h"

#include "choicememo.h"
#include "walkcosts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// How the choices are found without trying every order of treasures:
// - A node's choice depends only on the treasures taken and the moves used. It is remembered
//   under the taken set, with the range of moves used over which every decision in it stays
//   the same. One walk from home on bit sets gives the costs of all of a node's candidates.
// - Where the greatest sub-plan total is positive, the keep-or-replace rule keeps the first
//   candidate in scan order that has it. So the candidates go best bound first, and those
//   whose bound cannot beat the best so far are not searched.
// - A candidate after which nothing fits by the least costs has sub-plan total 0 unsearched.
// - Bounds and that test serve only where no sum of moves or values can wrap around; otherwise
//   every candidate is searched in scan order, with the same wrapping arithmetic.
// - Memory stays bounded: the memo holds at most 2^20 entries (32 MiB) and the recursion goes
//   one level deeper per treasure taken.

namespace planning {

namespace {

// Sums of moves and of values are 32-bit and wrap around.
std::int32_t wrappingSum(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

class RememberedSearch
{
public:
    explicit RememberedSearch(const SearchBoard &board);

    TPlanResult plan(std::int32_t movesUsed);

private:
    // A fitting candidate of one node.
    struct Candidate
    {
        std::int64_t bound = 0;     // of its sub-plan total, while not searched
        std::int32_t movesUsed = 0; // once it is taken
        std::int32_t subTotal = 0;  // once searched
        std::int8_t cell = -1;
        std::uint8_t cost = 0;
        bool searched = false;

        // The keep-or-replace rule, for this candidate kept so far and a later one.
        bool givesWayTo(const Candidate &later) const
        {
            return subTotal < later.subTotal || subTotal == 0;
        }

        // Whether the keep-or-replace rule keeps this candidate rather than best, best's
        // sub-plan total being 0 or more, where the greatest sub-plan total is positive: the
        // rule keeps the first greatest one in scan order, which is the order of cells.
        bool keptOver(const Candidate &best) const
        {
            return subTotal > best.subTotal ||
                   (subTotal == best.subTotal && best.subTotal > 0 && cell < best.cell);
        }

        // The greatest sub-plan total of this candidate that leaves best kept.
        std::int64_t mostLeavingKept(const Candidate &best) const
        {
            return cell < best.cell ? std::int64_t{best.subTotal} - 1 : std::int64_t{best.subTotal};
        }
    };

    RememberedChoice solve(CellSet taken, std::int32_t movesUsed);
    RememberedChoice compute(CellSet taken, std::int32_t movesUsed);
    HomeCosts costsAt(CellSet taken) const;
    std::optional<MovesRange> nothingFits(CellSet taken, std::int32_t movesUsed) const;
    std::optional<Candidate> fittingCandidate(CellSet taken, std::int32_t movesUsed, int cell,
                                              std::uint8_t cost, bool withBound,
                                              MovesRange &holdsFor) const;
    Candidate withSubTotal(CellSet taken, Candidate candidate, MovesRange &holdsFor);
    Candidate keptInScanOrder(CellSet taken, std::int32_t movesUsed, const HomeCosts &costs,
                              MovesRange &holdsFor);
    Candidate keptByBounds(CellSet taken, std::int32_t movesUsed, const HomeCosts &costs,
                           MovesRange &holdsFor);
    Candidate firstGreatestPositive(CellSet taken, std::size_t begin, MovesRange &holdsFor);
    bool cannotBeat(CellSet taken, const Candidate &candidate, const Candidate &best) const;
    void narrowWhereSkipsHold(CellSet taken, std::size_t begin, const Candidate &best,
                              MovesRange &holdsFor) const;

    const SearchBoard &m_board;
    ChoiceMemo m_memo;
    std::vector<Candidate> m_stack; // the candidates of the nodes on the way down
};

RememberedSearch::RememberedSearch(const SearchBoard &board) : m_board(board) {}

TPlanResult RememberedSearch::plan(std::int32_t movesUsed)
{
    TPlanResult result;
    CellSet taken;
    NodeChoice choice = compute(taken, movesUsed).choice;
    result.Total = choice.total;
    // Each node's plan is its choice's plan with the choice appended, so the choices from the
    // top down come out in reverse.
    while (choice.cell >= 0) {
        result.Targets.push_back(cellPoint(choice.cell));
        taken = taken.with(choice.cell);
        movesUsed = wrappingSum(movesUsed, choice.cost);
        choice = nothingFits(taken, movesUsed) ? NodeChoice{} : solve(taken, movesUsed).choice;
    }
    std::reverse(result.Targets.begin(), result.Targets.end());
    return result;
}

// One node's choice. The top node's is not remembered: that node is never met again.
RememberedChoice RememberedSearch::compute(CellSet taken, std::int32_t movesUsed)
{
    const HomeCosts costs = costsAt(taken);
    MovesRange holdsFor;
    // With two candidates or fewer the bounds cannot pay for themselves.
    const Candidate kept = m_board.boundsHold && costs.reached.hasMoreThanTwo()
                               ? keptByBounds(taken, movesUsed, costs, holdsFor)
                               : keptInScanOrder(taken, movesUsed, costs, holdsFor);
    NodeChoice choice;
    if (kept.cell >= 0) {
        choice = {wrappingSum(kept.subTotal, m_board.bounds.value(kept.cell)), kept.cell,
                  kept.cost};
    }
    if (!m_board.exactMoves) {
        // Where sums of moves may wrap around, the choice is claimed for these moves used only.
        holdsFor = {movesUsed, movesUsed};
    }
    return {choice, holdsFor};
}

RememberedChoice RememberedSearch::solve(CellSet taken, std::int32_t movesUsed)
{
    if (const std::optional<RememberedChoice> remembered = m_memo.find(taken, movesUsed)) {
        return *remembered;
    }
    const RememberedChoice found = compute(taken, movesUsed);
    m_memo.insert(taken, found);
    return found;
}

HomeCosts RememberedSearch::costsAt(CellSet taken) const
{
    const CellSet untaken = m_board.cells.treasures & ~taken;
    if (untaken.contains(m_board.home)) {
        // While home holds a treasure, the only walk from it is to itself.
        HomeCosts costs;
        costs.reached = m_board.candidates & CellSet::single(m_board.home);
        costs.cost[static_cast<std::size_t>(m_board.home)] = 1;
        return costs;
    }
    return walkCosts(m_board.home, ~(m_board.cells.walls | untaken), m_board.candidates & untaken);
}

// The moves used for which nothing fits at the node by the least costs; none unless movesUsed
// is one of them. Inline, like fittingCandidate: both run for every candidate of every node.
inline std::optional<MovesRange> RememberedSearch::nothingFits(CellSet taken,
                                                               std::int32_t movesUsed) const
{
    if (!m_board.exactMoves) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> least = m_board.bounds.leastUntakenCost(taken);
    if (!least) {
        return MovesRange{};
    }
    if (movesUsed + *least <= m_board.movesLeft) {
        return std::nullopt;
    }
    return MovesRange::from(std::int64_t{m_board.movesLeft} - *least + 1);
}

// The node's candidate of the cell if it fits, with its sub-plan total where that comes
// without a search, or else with its bound if asked for. Narrows holdsFor to the moves used
// for which the fit, and any sub-plan total found, stay the same.
inline std::optional<RememberedSearch::Candidate>
RememberedSearch::fittingCandidate(CellSet taken, std::int32_t movesUsed, int cell,
                                   std::uint8_t cost, bool withBound, MovesRange &holdsFor) const
{
    const std::int64_t movesLeft = m_board.movesLeft;
    Candidate candidate;
    candidate.movesUsed = wrappingSum(movesUsed, cost);
    const bool fits = candidate.movesUsed <= movesLeft;
    holdsFor.narrowToStep(fits ? MovesRange::upTo(movesLeft) : MovesRange::from(movesLeft + 1),
                          cost);
    if (!fits) {
        return std::nullopt;
    }
    candidate.cell = static_cast<std::int8_t>(cell);
    candidate.cost = cost;
    const CellSet deeperTaken = taken.with(cell);
    if (const std::optional<MovesRange> after = nothingFits(deeperTaken, candidate.movesUsed)) {
        candidate.searched = true;
        holdsFor.narrowToStep(*after, cost);
    } else if (const std::optional<RememberedChoice> remembered =
                   m_memo.find(deeperTaken, candidate.movesUsed)) {
        candidate.subTotal = remembered->choice.total;
        candidate.searched = true;
        holdsFor.narrowToStep(remembered->holdsFor, cost);
    } else if (withBound) {
        candidate.bound = m_board.bounds.fractional(deeperTaken, movesLeft - candidate.movesUsed);
    }
    return candidate;
}

// The candidate with its sub-plan total, searched for if not known yet.
RememberedSearch::Candidate RememberedSearch::withSubTotal(CellSet taken, Candidate candidate,
                                                           MovesRange &holdsFor)
{
    if (!candidate.searched) {
        const RememberedChoice deeper = solve(taken.with(candidate.cell), candidate.movesUsed);
        holdsFor.narrowToStep(deeper.holdsFor, candidate.cost);
        candidate.subTotal = deeper.choice.total;
        candidate.searched = true;
    }
    return candidate;
}

// The keep-or-replace rule over every candidate of the node, each searched in scan order.
RememberedSearch::Candidate RememberedSearch::keptInScanOrder(CellSet taken, std::int32_t movesUsed,
                                                              const HomeCosts &costs,
                                                              MovesRange &holdsFor)
{
    Candidate kept;
    costs.reached.forEach([&](int cell) {
        const std::optional<Candidate> candidate = fittingCandidate(
            taken, movesUsed, cell, costs.cost[static_cast<std::size_t>(cell)], false, holdsFor);
        if (!candidate) {
            return;
        }
        const Candidate known = withSubTotal(taken, *candidate, holdsFor);
        if (kept.givesWayTo(known)) {
            kept = known;
        }
    });
    return kept;
}

// The same choice as keptInScanOrder, searching only the candidates that the bounds leave in
// the running where one has a positive sub-plan total; where none has, the scan order decides.
RememberedSearch::Candidate RememberedSearch::keptByBounds(CellSet taken, std::int32_t movesUsed,
                                                           const HomeCosts &costs,
                                                           MovesRange &holdsFor)
{
    const std::size_t begin = m_stack.size();
    costs.reached.forEach([&](int cell) {
        const std::optional<Candidate> candidate = fittingCandidate(
            taken, movesUsed, cell, costs.cost[static_cast<std::size_t>(cell)], true, holdsFor);
        if (candidate) {
            m_stack.push_back(*candidate);
        }
    });
    Candidate kept = firstGreatestPositive(taken, begin, holdsFor);
    if (kept.subTotal > 0) {
        narrowWhereSkipsHold(taken, begin, kept, holdsFor);
    } else {
        const std::size_t end = m_stack.size();
        for (std::size_t i = begin; i < end; ++i) {
            // Passed as a copy: deeper searches may move the stack.
            const Candidate known = withSubTotal(taken, m_stack[i], holdsFor);
            if (kept.givesWayTo(known)) {
                kept = known;
            }
        }
    }
    m_stack.resize(begin);
    return kept;
}

// The first candidate in scan order with the greatest sub-plan total if that is positive, or
// else none with total 0. Searches the candidates best bound first, skipping those that
// cannot be kept over the best so far.
RememberedSearch::Candidate
RememberedSearch::firstGreatestPositive(CellSet taken, std::size_t begin, MovesRange &holdsFor)
{
    const std::size_t end = m_stack.size();
    Candidate best;
    std::array<std::uint8_t, CellCount> contenders;
    std::size_t contenderCount = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (m_stack[i].searched) {
            best = m_stack[i].keptOver(best) ? m_stack[i] : best;
        } else if (m_stack[i].bound > 0) {
            contenders[contenderCount++] = static_cast<std::uint8_t>(i - begin);
        }
    }
    std::sort(contenders.begin(), contenders.begin() + static_cast<std::ptrdiff_t>(contenderCount),
              [&](std::uint8_t a, std::uint8_t b) {
                  const Candidate &x = m_stack[begin + a];
                  const Candidate &y = m_stack[begin + b];
                  return x.bound != y.bound ? x.bound > y.bound : x.cell < y.cell;
              });
    for (std::size_t k = 0; k < contenderCount; ++k) {
        const std::size_t i = begin + contenders[k];
        if (best.subTotal > 0 && cannotBeat(taken, m_stack[i], best)) {
            continue;
        }
        // Assigned only after the search, which may move the stack.
        const Candidate known = withSubTotal(taken, m_stack[i], holdsFor);
        m_stack[i] = known;
        best = known.keptOver(best) ? known : best;
    }
    return best;
}

// Whether the candidate's sub-plan total surely leaves best kept, by the fractional bound or
// else the 0/1 knapsack.
bool RememberedSearch::cannotBeat(CellSet taken, const Candidate &candidate,
                                  const Candidate &best) const
{
    const std::int64_t limit = candidate.mostLeavingKept(best);
    if (candidate.bound <= limit) {
        return true;
    }
    const std::optional<std::int64_t> tighter = m_board.bounds.knapsack(
        taken.with(candidate.cell), std::int64_t{m_board.movesLeft} - candidate.movesUsed);
    return tighter && *tighter <= limit;
}

// A candidate not searched stays unable to beat best for every room up to the one it was
// decided for, and by the fractional bound maybe beyond.
void RememberedSearch::narrowWhereSkipsHold(CellSet taken, std::size_t begin, const Candidate &best,
                                            MovesRange &holdsFor) const
{
    const std::int64_t movesLeft = m_board.movesLeft;
    for (std::size_t i = begin; i < m_stack.size(); ++i) {
        const Candidate &candidate = m_stack[i];
        if (candidate.searched) {
            continue;
        }
        const std::int64_t room = std::max(
            movesLeft - candidate.movesUsed,
            m_board.bounds.roomWithin(taken.with(candidate.cell), candidate.mostLeavingKept(best)));
        holdsFor.narrowToStep(MovesRange::from(movesLeft - room), candidate.cost);
    }
}

} // namespace

TPlanResult rememberedSearchPlan(const SearchBoard &board, std::int32_t movesUsed)
{
    return RememberedSearch(board).plan(movesUsed);
}

} // namespace planning
