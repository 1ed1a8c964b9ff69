#include "rivaloptimum.h"

#include "server/boardwalks.h"
#include "server/rival.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using server::Board;
using server::CellKind;
using server::Direction;
using server::Position;

constexpr int CellCount = server::BoardSize * server::BoardSize;
constexpr std::uint8_t NoRivalMove = 4;

// A position of the search at a known number of moves left; the delivered value is kept beside
// it. The treasures still on the board are bits of mask.
struct Node
{
    std::uint64_t mask = 0;
    std::int32_t carried = 0;
    std::uint8_t player = 0;
    std::uint8_t rival = 0;
    bool rivalCarries = false;

    friend bool operator==(const Node &, const Node &) = default;
};

struct NodeHash
{
    std::size_t operator()(const Node &node) const
    {
        std::uint64_t h = node.mask * 0x9E3779B97F4A7C15u;
        h ^= (static_cast<std::uint64_t>(node.carried) << 17) ^
             (static_cast<std::uint64_t>(node.player) << 8) ^ node.rival ^
             (node.rivalCarries ? 1u << 16 : 0u);
        return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9u ^ (h >> 31));
    }
};

std::uint8_t cellOf(Position p)
{
    return static_cast<std::uint8_t>(Board::index(p));
}

Position positionOf(std::uint8_t cell)
{
    return {cell % server::BoardSize, cell / server::BoardSize};
}

class Search
{
public:
    Search(const GamePosition &start, const server::GameRules &rules);

    RivalOptimum run(std::uint64_t workLimit);

private:
    static constexpr std::size_t BeamWidth = 1000;

    struct Entry
    {
        Node node;
        std::int32_t delivered = 0;
    };

    struct Child
    {
        Node node;
        std::int32_t delivered = 0;
        bool ended = false;
    };

    Node startNode() const;
    // The most delivered over the moves left where it beats best, else best, keeping the best
    // width positions of each move, or all of them for width 0; none when the work runs out.
    std::optional<std::int32_t> sweep(std::size_t width, std::int32_t best, std::uint64_t workLimit,
                                      std::uint64_t &work);
    static void keepUndominated(std::vector<Entry> &entries);
    std::optional<Child> advance(const Node &node, std::int32_t delivered, std::int32_t movesLeft,
                                 Direction direction);
    void rivalSteps(Node &node);
    std::uint8_t rivalDirection(const Node &node);
    void pickUp(Node &node, std::uint8_t cell, std::int32_t *carried);
    std::int32_t upperBound(const Node &node, std::int32_t delivered, std::int32_t movesLeft) const;

    const GamePosition &m_start;
    const server::GameRules &m_rules;
    bool m_withRival = false;
    std::vector<std::uint8_t> m_treasureCells;
    std::vector<std::int32_t> m_values;
    std::array<int, CellCount> m_treasureAt{};
    std::vector<server::WalkDistances> m_fromTreasure;
    server::WalkDistances m_fromHome{};
    // The shortest walk to each treasure from another, or a bound beyond every walk.
    std::vector<int> m_nearestTreasure;
    // The rival's move for each board and rival met, asked of the server's own rule once.
    std::unordered_map<Node, std::uint8_t, NodeHash> m_rivalMoves;
};

Search::Search(const GamePosition &start, const server::GameRules &rules)
    : m_start(start), m_rules(rules), m_withRival(start.board.rivalHome.has_value())
{
    m_treasureAt.fill(-1);
    for (int cell = 0; cell < CellCount; ++cell) {
        const server::Cell &c = start.board.cells[static_cast<std::size_t>(cell)];
        if (c.kind != CellKind::Treasure)
            continue;
        m_treasureAt[static_cast<std::size_t>(cell)] = static_cast<int>(m_treasureCells.size());
        m_treasureCells.push_back(static_cast<std::uint8_t>(cell));
        m_values.push_back(c.value);
        m_fromTreasure.push_back(
            server::walkDistances(start.board, positionOf(static_cast<std::uint8_t>(cell))));
    }
    m_fromHome = server::walkDistances(start.board, start.board.playerHome);
    for (std::size_t i = 0; i < m_treasureCells.size(); ++i) {
        int nearest = CellCount;
        for (std::size_t j = 0; j < m_treasureCells.size(); ++j)
            if (j != i && m_fromTreasure[j][m_treasureCells[i]] >= 0)
                nearest = std::min(nearest, m_fromTreasure[j][m_treasureCells[i]]);
        m_nearestTreasure.push_back(nearest);
    }
}

RivalOptimum Search::run(std::uint64_t workLimit)
{
    RivalOptimum result;
    if (m_treasureCells.size() >= 64)
        return result;
    // A narrow sweep first finds a good delivery, so that the full one drops most positions.
    const std::optional<std::int32_t> found =
        sweep(BeamWidth, m_start.player.delivered, workLimit, result.work);
    if (found)
        result.value = sweep(0, *found, workLimit, result.work);
    return result;
}

Node Search::startNode() const
{
    Node start;
    start.mask = (std::uint64_t{1} << m_treasureCells.size()) - 1;
    start.carried = m_start.player.carried;
    start.player = cellOf(m_start.player.position);
    start.rival = m_withRival ? cellOf(m_start.rival.position) : 0;
    start.rivalCarries = m_withRival && m_start.rival.carried > 0;
    return start;
}

std::optional<std::int32_t> Search::sweep(std::size_t width, std::int32_t best,
                                          std::uint64_t workLimit, std::uint64_t &work)
{
    std::vector<Entry> layer{{startNode(), m_start.player.delivered}};
    std::vector<Entry> next;
    for (std::int32_t movesLeft = m_start.movesLeft; movesLeft > 0 && !layer.empty(); --movesLeft) {
        next.clear();
        // The best so far as it stood when the move's positions began, so that the work does
        // not depend on the order in which they are met.
        const std::int32_t bar = best;
        for (const Entry &entry : layer) {
            if (upperBound(entry.node, entry.delivered, movesLeft) <= bar)
                continue;
            if (++work > workLimit)
                return std::nullopt;
            for (const Direction direction : server::Directions) {
                const std::optional<Child> child =
                    advance(entry.node, entry.delivered, movesLeft, direction);
                if (!child)
                    continue;
                best = std::max(best, child->delivered);
                if (!child->ended)
                    next.push_back({child->node, child->delivered});
            }
        }
        keepUndominated(next);
        if (width > 0 && next.size() > width) {
            // The most collected first; the rest of the order only makes the choice one.
            const auto rank = [](const Entry &e) {
                return std::tuple(-(e.delivered + e.node.carried), -e.delivered, e.node.mask,
                                  e.node.player, e.node.rival, e.node.rivalCarries);
            };
            std::nth_element(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(width),
                             next.end(),
                             [&rank](const Entry &a, const Entry &b) { return rank(a) < rank(b); });
            next.resize(width);
        }
        std::swap(layer, next);
    }
    return best;
}

// Of the positions that differ only in what the player carries and has delivered, one that
// has delivered no more and would deliver no more on coming home than another can never do
// better than it.
void Search::keepUndominated(std::vector<Entry> &entries)
{
    const auto place = [](const Entry &e) {
        return std::tuple(e.node.mask, e.node.player, e.node.rival, e.node.rivalCarries);
    };
    std::sort(entries.begin(), entries.end(), [&place](const Entry &a, const Entry &b) {
        return std::tuple(place(a), -(a.delivered + a.node.carried), -a.delivered) <
               std::tuple(place(b), -(b.delivered + b.node.carried), -b.delivered);
    });
    std::size_t kept = 0;
    std::int32_t mostDelivered = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool samePlace = kept > 0 && place(entries[i]) == place(entries[kept - 1]);
        // Sorted by what coming home would make, so only more delivered is worth keeping.
        if (samePlace && entries[i].delivered <= mostDelivered)
            continue;
        mostDelivered = entries[i].delivered;
        entries[kept++] = entries[i];
    }
    entries.resize(kept);
}

std::optional<Search::Child> Search::advance(const Node &node, std::int32_t delivered,
                                             std::int32_t movesLeft, Direction direction)
{
    const Position target = server::stepped(positionOf(node.player), direction);
    if (!server::isInside(target) || m_start.board.at(target).kind == CellKind::Wall)
        return std::nullopt;
    Child child{node, delivered, false};
    if (m_rules.rivalFirst)
        rivalSteps(child.node);
    child.node.player = cellOf(target);
    pickUp(child.node, child.node.player, &child.node.carried);
    if (target == m_start.board.playerHome) {
        child.delivered += child.node.carried;
        child.node.carried = 0;
    }
    if (!m_rules.rivalFirst)
        rivalSteps(child.node);
    child.ended = movesLeft - 1 <= 0 || (child.node.mask == 0 && child.node.carried == 0);
    return child;
}

void Search::rivalSteps(Node &node)
{
    if (!m_withRival)
        return;
    for (int i = 0; i < m_rules.rivalSteps; ++i) {
        const std::uint8_t direction = rivalDirection(node);
        if (direction == NoRivalMove)
            return;
        node.rival = cellOf(server::stepped(positionOf(node.rival), server::Directions[direction]));
        std::int32_t carried = 0;
        pickUp(node, node.rival, &carried);
        if (carried > 0)
            node.rivalCarries = true;
        if (positionOf(node.rival) == *m_start.board.rivalHome)
            node.rivalCarries = false;
    }
}

std::uint8_t Search::rivalDirection(const Node &node)
{
    // The rival's move depends on the treasures left, where it stands and whether it carries.
    const Node key{node.mask, 0, 0, node.rival, node.rivalCarries};
    const auto found = m_rivalMoves.find(key);
    if (found != m_rivalMoves.end())
        return found->second;

    Board board = m_start.board;
    for (std::size_t i = 0; i < m_treasureCells.size(); ++i)
        if ((node.mask >> i & 1) == 0)
            board.cells[m_treasureCells[i]] = {};
    const server::Walker rival{positionOf(node.rival), node.rivalCarries ? 1 : 0, 0};
    const std::optional<Direction> direction = server::rivalMove(board, rival, m_rules);
    const std::uint8_t move = direction ? static_cast<std::uint8_t>(*direction) : NoRivalMove;
    m_rivalMoves.emplace(key, move);
    return move;
}

void Search::pickUp(Node &node, std::uint8_t cell, std::int32_t *carried)
{
    const int treasure = m_treasureAt[cell];
    if (treasure < 0 || (node.mask >> treasure & 1) == 0)
        return;
    node.mask &= ~(std::uint64_t{1} << treasure);
    *carried += m_values[static_cast<std::size_t>(treasure)];
}

// What the player can still deliver at most: nothing more when home is out of reach, else what
// it carries and a fractional knapsack of the treasures it could fetch and bring home. A route
// walks to each treasure it fetches from the player's cell, home or another treasure, so at
// least the shortest of those walks, and ends with a walk home from one of them.
std::int32_t Search::upperBound(const Node &node, std::int32_t delivered,
                                std::int32_t movesLeft) const
{
    const int home = m_fromHome[node.player];
    if (home < 0 || home > movesLeft)
        return delivered;
    struct Item
    {
        std::int32_t value;
        int cost;
    };
    std::array<Item, 64> items;
    std::size_t count = 0;
    int lastWalk = movesLeft;
    for (std::uint64_t mask = node.mask; mask != 0; mask &= mask - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(mask));
        const int there = m_fromTreasure[i][node.player];
        const int back = m_fromHome[m_treasureCells[i]];
        if (there < 0 || there + back > movesLeft)
            continue;
        items[count++] = {m_values[i], std::min({there, back, m_nearestTreasure[i]})};
        lastWalk = std::min(lastWalk, back);
    }
    std::int32_t bound = delivered + node.carried;
    std::sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Item &a, const Item &b) { return a.value * b.cost > b.value * a.cost; });
    int budget = movesLeft - lastWalk;
    for (std::size_t k = 0; k < count; ++k) {
        if (items[k].cost > budget)
            return bound + items[k].value * budget / items[k].cost;
        bound += items[k].value;
        budget -= items[k].cost;
    }
    return bound;
}

} // namespace

RivalOptimum searchRivalOptimum(const GamePosition &position, const server::GameRules &rules,
                                std::uint64_t workLimit)
{
    return Search(position, rules).run(workLimit);
}

std::optional<GamePosition> gamePosition(const TGameState &state)
{
    const auto inside = [](TPoint p) { return isOnBoard(p); };
    if (!inside(state.PlayerPos) || !inside(state.HomePos) ||
        (state.HasRival && (!inside(state.RivalPos) || !inside(state.RivalHomePos))))
        return std::nullopt;
    GamePosition position;
    for (int x = 0; x < BoardSize; ++x) {
        for (int y = 0; y < BoardSize; ++y) {
            const TCell &cell = cellAt(state.Board, {x, y});
            server::Cell &to = position.board.at({x, y});
            if (cell.Kind == TCellKind::ckWall)
                to.kind = CellKind::Wall;
            else if (cell.Kind == TCellKind::ckTreasure)
                to = {CellKind::Treasure, cell.Value};
        }
    }
    const auto at = [](TPoint p) { return Position{p.X, p.Y}; };
    position.board.playerHome = at(state.HomePos);
    position.player = {at(state.PlayerPos), state.Carried, state.Delivered};
    if (state.HasRival) {
        position.board.rivalHome = at(state.RivalHomePos);
        position.rival = {at(state.RivalPos), state.RivalCarried, state.RivalDelivered};
    }
    position.movesLeft = state.MovesLeft;
    return position;
}
