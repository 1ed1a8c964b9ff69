/*
 * Searches for the best plan by trying the treasures in every order that the moves allow, and
 * counts the nodes of that search. Both recursions scan the board in the same order and admit a
 * treasure by the same test, so the count fits the search. Both take a treasure by setting its
 * Kind to ckEmpty and put it back after the deeper call; the search does this on the caller's
 * board, the counter on its own copy.
 */
#include "literalplansearch.h"

#include "base/failure.h"
#include "pathing/pathfinder.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

// The search's sums are 32-bit and wrap around.
std::int32_t wrappingSum(std::int32_t a, std::int32_t b)
{
    // Unsigned addition wraps by definition, where signed overflow would be undefined: 2147483647
    // + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The treasures taken and the moves used settle everything below a node, since home, movesLeft and
// limit stay fixed for one object. Orders that lead to the same pair therefore share one entry in
// m_counts.
class NodeCounter
{
public:
    NodeCounter(const TBoard &board, TPoint homePos, std::int32_t movesLeft, std::uint64_t limit)
        : m_board(board), m_homePos(homePos), m_movesLeft(movesLeft), m_limit(limit)
    {}

    std::uint64_t count(std::int32_t movesUsed)
    {
        const Key key{m_taken.to_string(), movesUsed};
        if (const auto known = m_counts.find(key); known != m_counts.end()) {
            return known->second;
        }
        std::uint64_t nodes = 1;
        for (std::int32_t x = 0; x < BoardSize && nodes < m_limit; ++x) {
            for (std::int32_t y = 0; y < BoardSize && nodes < m_limit; ++y) {
                TCell &cell = m_board[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                if (cell.Kind != TCellKind::ckTreasure) {
                    continue;
                }
                const std::optional<std::int32_t> cost = costFromHome(m_board, m_homePos, {x, y});
                if (!cost || wrappingSum(movesUsed, *cost) > m_movesLeft) {
                    continue;
                }
                // With ten cells a side, {2, 3} is bit 23. The bit is set exactly while the
                // treasure is marked ckEmpty.
                const std::size_t bit = static_cast<std::size_t>(x * BoardSize + y);
                cell.Kind = TCellKind::ckEmpty;
                m_taken.set(bit);
                // Capped after each child, so the loops stop once the limit is reached; a stored
                // count equal to the limit means that many or more.
                nodes = std::min(m_limit, nodes + count(wrappingSum(movesUsed, *cost)));
                m_taken.reset(bit);
                cell.Kind = TCellKind::ckTreasure;
            }
        }
        m_counts.emplace(key, nodes);
        return nodes;
    }

private:
    using Key = std::pair<std::string, std::int32_t>;

    TBoard m_board;
    TPoint m_homePos;
    std::int32_t m_movesLeft;
    std::uint64_t m_limit;
    std::bitset<BoardSize * BoardSize> m_taken;
    std::map<Key, std::uint64_t> m_counts;
};

} // namespace

std::optional<std::int32_t> costFromHome(const TBoard &board, TPoint homePos, TPoint cell)
{
    try {
        return PathCost(board, homePos, cell);
    } catch (const Failure &) {
        return std::nullopt;
    }
}

TPlanResult literalSearchPlan(TBoard &board, TPoint homePos, std::int32_t movesLeft,
                              std::int32_t movesUsed)
{
    TPlanResult result;
    TPoint best = NoPoint;
    for (std::int32_t x = 0; x < BoardSize; ++x) {
        for (std::int32_t y = 0; y < BoardSize; ++y) {
            TCell &cell = board[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (cell.Kind != TCellKind::ckTreasure) {
                continue;
            }
            const std::optional<std::int32_t> cost = costFromHome(board, homePos, {x, y});
            if (!cost || wrappingSum(movesUsed, *cost) > movesLeft) {
                continue;
            }
            cell.Kind = TCellKind::ckEmpty;
            TPlanResult sub =
                literalSearchPlan(board, homePos, movesLeft, wrappingSum(movesUsed, *cost));
            cell.Kind = TCellKind::ckTreasure;
            // sub.Total leaves out the value of the treasure tried here, which is added only after
            // the loops. A tie keeps the earlier treasure, but a Total of 0 gives way to whatever
            // comes next: after 0, a sub-plan of -3 is taken, and then one of -5 is not.
            if (result.Total < sub.Total || result.Total == 0) {
                result = std::move(sub);
                best = {x, y};
            }
        }
    }
    if (best.X >= 0) {
        result.Total = wrappingSum(result.Total, cellAt(board, best).Value);
        // Appended after the deeper targets, so the list runs backwards: the treasure to fetch
        // first stands last.
        result.Targets.push_back(best);
    }
    return result;
}

std::uint64_t literalNodeCount(const TBoard &board, TPoint homePos, std::int32_t movesLeft,
                               std::int32_t movesUsed, std::uint64_t limit)
{
    return NodeCounter(board, homePos, movesLeft, limit).count(movesUsed);
}
