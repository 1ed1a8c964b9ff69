/*
 * Plays one game under adjustable rules on a board from the server's own generator. The
 * constructor copies that board into the state that clients use; move() then checks the player's
 * step, applies it and runs the rival's steps before or after it. The rival chooses a target from
 * breadth-first distances and takes one step along a shortest path. Both sides collect through
 * pickUp(), which may place a new treasure, and random choices come from the referee's own
 * generator, so its state advances with play.
 */
#include "variantreferee.h"

#include "server/boardgenerator.h"

#include <array>
#include <deque>

namespace {

// The order matters: rivalStep() takes the first of these moves that shortens its way, which
// decides between equally short paths.
constexpr std::array<TMove, 4> Moves{TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru};

// Row by row: on a board ten cells wide, (3, 2) gives 23.
int index(TPoint p)
{
    return p.Y * BoardSize + p.X;
}

bool treasureLeft(const TBoard &board)
{
    for (const auto &column : board)
        for (const TCell &cell : column)
            if (cell.Kind == TCellKind::ckTreasure)
                return true;
    return false;
}

} // namespace

const std::vector<NamedVariant> &ruleVariants()
{
    using Target = VariantRules::Target;
    // Built on the first call and kept, so the returned reference stays valid. An entry names the
    // one rule it changes and leaves the others at their defaults.
    static const std::vector<NamedVariant> variants{
        {"our server's rules", {}},
        {"rival aims at value per distance", {.target = Target::valuePerDistance}},
        {"rival aims at the most valuable", {.target = Target::mostValuable}},
        {"rival collects everything first", {.collectsAll = true}},
        {"rival breaks ties the other way", {.tiesLast = true}},
        {"rival moves first", {.rivalFirst = true}},
        {"rival moves twice", {.rivalSteps = 2}},
        {"new treasure after each pick-up", {.newTreasures = true}},
        {"rival aims near the player", {.target = Target::nearestToPlayer}},
        {"rival aims at a treasure drawn at random", {.target = Target::drawn}},
        {"moves cost two", {.moveCost = 2}},
    };
    return variants;
}

VariantReferee::VariantReferee(std::uint64_t seed, int treasures, std::int32_t moves,
                               bool withRival, const VariantRules &rules)
    : m_rules(rules), m_random(seed * 0x9E3779B97F4A7C15ULL + 1)
{
    const server::Board board = server::generateBoard(seed, treasures, withRival);
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x) {
            const server::Cell &cell = board.at({x, y});
            TCell &to = cellAt(m_state.Board, {x, y});
            to.Kind = cell.kind == server::CellKind::Wall       ? TCellKind::ckWall
                      : cell.kind == server::CellKind::Treasure ? TCellKind::ckTreasure
                                                                : TCellKind::ckEmpty;
            to.Value = cell.value;
        }
    m_state.GameId = 1;
    m_state.MovesLeft = moves;
    m_state.HomePos = m_state.PlayerPos = {board.playerHome.x, board.playerHome.y};
    m_state.HasRival = board.rivalHome.has_value();
    if (board.rivalHome)
        m_state.RivalHomePos = m_state.RivalPos = {board.rivalHome->x, board.rivalHome->y};
    // Copied last, so that start() has the homes and counters as well as the board.
    m_start = m_state;
}

// Breadth-first search in which -1 also marks a cell not yet visited. The start gets 0 without a
// check of what stands on it, so it must lie on the board.
std::vector<int> VariantReferee::walks(TPoint from) const
{
    std::vector<int> distance(BoardSize * BoardSize, -1);
    std::deque<TPoint> queue{from};
    distance[static_cast<std::size_t>(index(from))] = 0;
    while (!queue.empty()) {
        const TPoint at = queue.front();
        queue.pop_front();
        for (const TMove move : Moves) {
            const TPoint next = movedBy(at, move);
            // The board check comes first, since the two after it index with the position.
            if (!isOnBoard(next) || cellAt(m_state.Board, next).Kind == TCellKind::ckWall ||
                distance[static_cast<std::size_t>(index(next))] >= 0)
                continue;
            // The queue yields cells in order of distance, so the first distance written is the
            // shortest and is not revised.
            distance[static_cast<std::size_t>(index(next))] =
                distance[static_cast<std::size_t>(index(at))] + 1;
            queue.push_back(next);
        }
    }
    return distance;
}

void VariantReferee::pickUp(TPoint at, std::int32_t &carried)
{
    // Callers move the piece here before the call, so addTreasure() sees the cell as occupied and
    // cannot put the new treasure straight under the piece that collected the old one.
    TCell &cell = cellAt(m_state.Board, at);
    if (cell.Kind != TCellKind::ckTreasure)
        return;
    carried += cell.Value;
    cell = {};
    if (m_rules.newTreasures)
        addTreasure();
}

// A linear congruential step modulo 2^64; the result comes from the high bits, as the low ones of
// such a generator repeat soon. The bound must be above zero, because it is a divisor.
int VariantReferee::draw(int below)
{
    m_random = m_random * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((m_random >> 33) % static_cast<std::uint64_t>(below));
}

void VariantReferee::addTreasure()
{
    // Gives up after 100 occupied draws, so a crowded board may get no new treasure and the loop
    // still ends.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // One draw gives both place and value: 1234 means x 4, y 3 and a value of 1 + 12 = 13. On
        // a board of 100 cells the 3000 numbers cover each pair of cell and value from 1 to 30
        // once.
        const int drawn = draw(3000);
        const TPoint at{drawn % BoardSize, drawn / BoardSize % BoardSize};
        TCell &cell = cellAt(m_state.Board, at);
        if (cell.Kind != TCellKind::ckEmpty || at == m_state.HomePos || at == m_state.PlayerPos ||
            (m_state.HasRival && (at == m_state.RivalHomePos || at == m_state.RivalPos)))
            continue;
        cell = {TCellKind::ckTreasure, 1 + drawn / 100 % 30};
        return;
    }
}

void VariantReferee::rivalStep()
{
    using Target = VariantRules::Target;
    const std::vector<int> fromRival = walks(m_state.RivalPos);
    const std::vector<int> fromPlayer = walks(m_state.PlayerPos);
    std::optional<TPoint> target;
    // A rival with a load heads home at once, or under collectsAll when the board has no treasure
    // left.
    const bool homeward =
        m_state.RivalCarried > 0 && (!m_rules.collectsAll || !treasureLeft(m_state.Board));
    if (homeward)
        target = m_state.RivalHomePos;
    if (m_rules.target == Target::drawn && !homeward) {
        // The drawn target is kept between steps and drawn anew once its cell holds no treasure,
        // whoever took it.
        if (!m_drawn || cellAt(m_state.Board, *m_drawn).Kind != TCellKind::ckTreasure) {
            std::vector<TPoint> reachable;
            for (int y = 0; y < BoardSize; ++y)
                for (int x = 0; x < BoardSize; ++x)
                    if (cellAt(m_state.Board, {x, y}).Kind == TCellKind::ckTreasure &&
                        fromRival[static_cast<std::size_t>(index({x, y}))] >= 0)
                        reachable.push_back({x, y});
            m_drawn.reset();
            if (!reachable.empty())
                m_drawn =
                    reachable[static_cast<std::size_t>(draw(static_cast<int>(reachable.size())))];
        }
        target = m_drawn;
    }
    std::int64_t targetValue = 0;
    int targetDistance = 0;
    for (int y = 0; y < BoardSize && !homeward && m_rules.target != Target::drawn; ++y)
        for (int x = 0; x < BoardSize; ++x) {
            const TCell &cell = cellAt(m_state.Board, {x, y});
            const int distance = fromRival[static_cast<std::size_t>(index({x, y}))];
            if (cell.Kind != TCellKind::ckTreasure || distance < 0)
                continue;
            const int playerDistance = fromPlayer[static_cast<std::size_t>(index({x, y}))];
            // Positive means better than the target so far, zero a tie, which keeps the earlier
            // cell in rows unless tiesLast is set. The first reachable treasure has nothing to
            // beat and is taken.
            int better = 1;
            if (target) {
                switch (m_rules.target) {
                case Target::nearest:
                    better = targetDistance - distance;
                    break;
                case Target::valuePerDistance: {
                    // Compares value / distance by cross-multiplying, without rounding: 12 at
                    // distance 4 beats 5 at distance 2, as 12 * 2 = 24 exceeds 5 * 4 = 20.
                    // Distances count as at least 1, for a treasure under the rival itself.
                    const std::int64_t ours =
                        std::int64_t{cell.Value} * std::max(targetDistance, 1);
                    const std::int64_t theirs = targetValue * std::max(distance, 1);
                    better = ours > theirs ? 1 : ours < theirs ? -1 : 0;
                    break;
                }
                case Target::mostValuable:
                    better = cell.Value != targetValue ? (cell.Value > targetValue ? 1 : -1)
                                                       : targetDistance - distance;
                    break;
                case Target::nearestToPlayer:
                    better = static_cast<int>(targetValue) - playerDistance;
                    break;
                case Target::drawn:
                    break;
                }
            }
            if (better > 0 || (better == 0 && m_rules.tiesLast)) {
                target = TPoint{x, y};
                // Under nearestToPlayer this holds the player's distance instead of a value, which
                // is what that case compares with.
                targetValue =
                    m_rules.target == Target::nearestToPlayer ? playerDistance : cell.Value;
                targetDistance = distance;
            }
        }
    // Reached under collectsAll when the treasures left are walled off from the rival: it takes
    // its load home instead of standing still.
    if (!target && m_state.RivalCarried > 0)
        target = m_state.RivalHomePos;
    if (!target || *target == m_state.RivalPos)
        return;
    // Measured from the target, so a neighbour with a distance one smaller than here lies on a
    // shortest path.
    const std::vector<int> toTarget = walks(*target);
    const int here = toTarget[static_cast<std::size_t>(index(m_state.RivalPos))];
    for (const TMove move : Moves) {
        const TPoint next = movedBy(m_state.RivalPos, move);
        if (!isOnBoard(next) || toTarget[static_cast<std::size_t>(index(next))] != here - 1)
            continue;
        m_state.RivalPos = next;
        pickUp(next, m_state.RivalCarried);
        // Stepping on the home cell delivers the load, whatever the target was.
        if (next == m_state.RivalHomePos) {
            m_state.RivalDelivered += m_state.RivalCarried;
            m_state.RivalCarried = 0;
        }
        return;
    }
}

void VariantReferee::move(TMove move)
{
    // A finished game, a step off the board and a step into a wall all return before anything
    // changes: no move is spent and the rival stays put.
    if (over())
        return;
    const TPoint next = movedBy(m_state.PlayerPos, move);
    if (!isOnBoard(next) || cellAt(m_state.Board, next).Kind == TCellKind::ckWall)
        return;
    // Here the rival can take the very treasure the player is about to step on.
    if (m_state.HasRival && m_rules.rivalFirst)
        for (int i = 0; i < m_rules.rivalSteps; ++i)
            rivalStep();
    m_state.MovesLeft -= m_rules.moveCost;
    m_state.PlayerPos = next;
    pickUp(next, m_state.Carried);
    if (next == m_state.HomePos) {
        m_state.Delivered += m_state.Carried;
        m_state.Carried = 0;
    }
    if (m_state.HasRival && !m_rules.rivalFirst)
        for (int i = 0; i < m_rules.rivalSteps; ++i)
            rivalStep();
    m_delivered = m_state.Delivered;
    // Checked after both sides have played, so a rival that takes the last treasure ends the game
    // if the player carries nothing. With a cost of two, one move left becomes -1, hence the
    // comparison with <= 0.
    if (m_state.MovesLeft <= 0 || (!treasureLeft(m_state.Board) && m_state.Carried == 0))
        m_state.GameId = -1;
}
