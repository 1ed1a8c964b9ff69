/*
 * Turns a board into a compact model and plays moves on it for both the player and a rival whose
 * rule is given. of() lists the treasures and works out walking distances between cells once, and
 * the other methods read those tables instead of searching. read() turns a later reply into a
 * ModelState whose treasure bits index the model's own list, so a state has meaning only with the
 * model that read it. play() then advances such a state, calling rivalStep() before or after the
 * player's move. Although const, play() can write the target memo, so one model must not be played
 * from two threads at once.
 */
#include "gamemodel.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace {

// Whether a is the better of two equally good cells under the order.
bool comesFirst(CellIndex a, CellIndex b, TieOrder order)
{
    // Renumbers a cell column by column: cell 23 (y 2, x 3) becomes 32 and cell 41 becomes 14, so
    // 23 comes first by rows but 41 by columns.
    const auto columnMajor = [](CellIndex cell) {
        return cell % BoardSize * BoardSize + cell / BoardSize;
    };
    switch (order) {
    case TieOrder::rowsFirst:
        return a < b;
    case TieOrder::rowsLast:
        return a > b;
    case TieOrder::columnsFirst:
        return columnMajor(a) < columnMajor(b);
    case TieOrder::columnsLast:
        return columnMajor(a) > columnMajor(b);
    }
    return false;
}

// rivalStep() takes the first move that nears the target, so this order decides only between
// equally short ways.
constexpr std::array<TMove, 4> UpFirstOrder{TMove::nahoru, TMove::dolu, TMove::doprava,
                                            TMove::doleva};

} // namespace

// From the earlier model only the distance tables can be taken over. The treasure list and its
// bits are numbered anew and the rival's rule is back at its default, so states of the earlier
// model must be read again and the rule set again.
std::optional<GameModel> GameModel::of(const TGameState &state, const MoveRules &rules,
                                       const GameModel *earlier)
{
    if (!isOnBoard(state.HomePos) || !isOnBoard(state.PlayerPos))
        return std::nullopt;
    GameModel model;
    model.m_rules = rules;
    // Index 0 is a real treasure, so the zeros the array starts with would put treasure 0 on every
    // cell.
    model.m_treasureAt.fill(-1);
    auto distances = std::make_shared<Distances>();
    std::vector<ModelTreasure> all;
    for (CellIndex cell = 0; cell < CellCount; ++cell) {
        const TCell &content = cellAt(state.Board, cellPoint(cell));
        const auto at = static_cast<std::size_t>(cell);
        // A learnt wall counts like a drawn one, and a treasure drawn on it is not listed, as
        // nobody can step there.
        distances->wall[at] = content.Kind == TCellKind::ckWall || rules.hiddenWall(cell);
        if (content.Kind == TCellKind::ckTreasure && !distances->wall[at])
            all.push_back({cell, content.Value});
    }
    // Each treasure needs its own bit of a 64-bit mask. Of 70 treasures the 6 of least value are
    // dropped; the stable sort keeps the lower cell among equal values.
    if (all.size() > MaxModelTreasures) {
        std::stable_sort(
            all.begin(), all.end(),
            [](const ModelTreasure &a, const ModelTreasure &b) { return a.value > b.value; });
        // Noted so that read() passes over these cells instead of taking them for treasures that
        // appeared.
        for (std::size_t i = MaxModelTreasures; i < all.size(); ++i)
            model.m_leftOut[static_cast<std::size_t>(all[i].cell)] = true;
        all.resize(MaxModelTreasures);
        // Back to ascending cells, so that the numbering follows the board as it does when nothing
        // is dropped.
        std::sort(all.begin(), all.end(),
                  [](const ModelTreasure &a, const ModelTreasure &b) { return a.cell < b.cell; });
    }
    for (const ModelTreasure &treasure : all) {
        const auto at = static_cast<std::size_t>(treasure.cell);
        model.m_treasureAt[at] = static_cast<std::int8_t>(model.m_treasures.size());
        model.m_treasures.push_back(treasure);
        // A treasure worth nothing or less is never walked over.
        distances->blocksPlayer[at] = treasure.value <= 0;
    }
    for (std::size_t i = 0; i < distances->wall.size(); ++i)
        distances->blocksPlayer[i] = distances->blocksPlayer[i] || distances->wall[i];
    model.m_home = cellIndex(state.HomePos);
    // Otherwise m_rivalHome stays -1, which is what hasRival() tests.
    if (state.HasRival && isOnBoard(state.RivalHomePos) && isOnBoard(state.RivalPos))
        model.m_rivalHome = cellIndex(state.RivalHomePos);
    // The tables depend on these two arrays alone. Picking up a treasure of positive value changes
    // neither, so the tables usually outlive the move.
    if (earlier && earlier->m_distances->wall == distances->wall &&
        earlier->m_distances->blocksPlayer == distances->blocksPlayer) {
        model.m_distances = earlier->m_distances;
    } else {
        fill(distances->player, distances->wall, distances->blocksPlayer);
        // Passing the walls as the blocked cells too lets the rival walk over treasures of any
        // value.
        fill(distances->rival, distances->wall, distances->wall);
        model.m_distances = std::move(distances);
    }
    return model;
}

// A breadth-first search from each cell; the row of a start holds the moves from it to every cell.
// Only cells in between can block, so between two cells that are not walls the count is the same
// both ways, and towards() and rivalStep() read a target's row backwards.
void GameModel::fill(DistanceTable &table, const std::array<bool, CellCount> &wall,
                     const std::array<bool, CellCount> &blocked)
{
    // A shortest walk over 100 cells takes at most 99 moves, so 255 cannot be mistaken for a
    // distance.
    table.fill(Unreachable);
    for (CellIndex start = 0; start < CellCount; ++start) {
        std::uint8_t *row = table.data() + start * CellCount;
        // A cell gets its distance when it is queued and is then passed over, so it enters at most
        // once and the queue cannot overflow.
        std::array<CellIndex, CellCount> queue;
        std::size_t head = 0;
        std::size_t tail = 0;
        queue[tail++] = start;
        row[start] = 0;
        // A walk may end on a blocked cell, a wall excepted, but never go on from it.
        while (head < tail) {
            const CellIndex from = queue[head++];
            if (from != start && blocked[static_cast<std::size_t>(from)])
                continue;
            for (const TMove move : MoveOrder) {
                const std::optional<CellIndex> to = neighbour(from, move);
                if (!to || wall[static_cast<std::size_t>(*to)] || row[*to] != Unreachable)
                    continue;
                row[*to] = static_cast<std::uint8_t>(row[from] + 1);
                queue[tail++] = *to;
            }
        }
    }
}

std::optional<ModelState> GameModel::read(const TGameState &state) const
{
    if (!isOnBoard(state.PlayerPos) || !isOnBoard(state.HomePos) ||
        cellIndex(state.HomePos) != m_home)
        return std::nullopt;
    const bool rivalShown =
        state.HasRival && isOnBoard(state.RivalPos) && isOnBoard(state.RivalHomePos);
    if (rivalShown != hasRival() || (hasRival() && cellIndex(state.RivalHomePos) != m_rivalHome))
        return std::nullopt;
    ModelState read;
    for (CellIndex cell = 0; cell < CellCount; ++cell) {
        const TCell &content = cellAt(state.Board, cellPoint(cell));
        const auto at = static_cast<std::size_t>(cell);
        const bool wallShown = content.Kind == TCellKind::ckWall;
        // A new wall makes the stored distances wrong, so the caller needs a new model.
        if (wallShown && !m_distances->wall[at])
            return std::nullopt;
        // A learnt wall is not drawn on the board, so its absence there is no mismatch.
        if (!wallShown && m_distances->wall[at] && !m_rules.hiddenWall(cell))
            return std::nullopt;
        if (content.Kind != TCellKind::ckTreasure || m_leftOut[at] || m_distances->wall[at])
            continue;
        const int treasure = m_treasureAt[at];
        // A treasure that appeared or changed its value does not fit the list. One that is gone
        // needs no check: its bit just stays 0.
        if (treasure < 0 || m_treasures[static_cast<std::size_t>(treasure)].value != content.Value)
            return std::nullopt;
        // The one being shifted must be 64 bits wide, as the index goes up to 63.
        read.treasures |= std::uint64_t{1} << treasure;
    }
    read.player = cellIndex(state.PlayerPos);
    // At a cost of 3, 7 moves left give 1 + 6 / 3 = 3 moves, the last of them overdrawing.
    read.movesLeft = m_rules.movesOf(state.MovesLeft);
    read.carried = state.Carried;
    read.delivered = state.Delivered;
    if (hasRival()) {
        read.rival = cellIndex(state.RivalPos);
        read.rivalCarried = state.RivalCarried;
        read.rivalDelivered = state.RivalDelivered;
    }
    read.over = read.movesLeft <= 0;
    return read;
}

bool GameModel::accepts(CellIndex from, TMove move) const
{
    const std::optional<CellIndex> to = neighbour(from, move);
    return to && !m_distances->wall[static_cast<std::size_t>(*to)];
}

// The index alone says that a treasure lay here at the start; the state's bit says whether it
// still does.
int GameModel::treasureAt(const ModelState &state, CellIndex cell) const
{
    const int treasure = m_treasureAt[static_cast<std::size_t>(cell)];
    return treasure >= 0 && (state.treasures >> treasure & 1) != 0 ? treasure : -1;
}

// The move must be one that accepts() allows: the neighbour is dereferenced unchecked and a wall
// is not noticed here.
void GameModel::play(ModelState &state, TMove move, const RivalRule &rival) const
{
    const bool rivalMoves = hasRival() && rival.target != RivalTarget::stays;
    // A rival moving first can take a treasure the player is about to step onto; the player then
    // finds its bit cleared.
    if (rivalMoves && rival.movesFirst)
        for (int i = 0; i < rival.steps; ++i)
            rivalStep(state, rival);
    --state.movesLeft;
    state.player = *neighbour(state.player, move);
    if (const int treasure = treasureAt(state, state.player); treasure >= 0) {
        state.carried += m_treasures[static_cast<std::size_t>(treasure)].value;
        state.treasures &= ~(std::uint64_t{1} << treasure);
    }
    // Checked after the pickup, so a treasure lying at home is delivered by the same step.
    if (state.player == m_home) {
        state.delivered += state.carried;
        state.carried = 0;
    }
    if (rivalMoves && !rival.movesFirst)
        for (int i = 0; i < rival.steps; ++i)
            rivalStep(state, rival);
    // Set after both have moved: a rival taking the last treasure ends the game for a player with
    // empty hands, whatever the rival still carries.
    state.over = state.movesLeft <= 0 || (state.treasures == 0 && state.carried == 0);
}

// Gives the cell the rival heads for, or -1 when it has none and stands still.
CellIndex GameModel::rivalTarget(const ModelState &state, const RivalRule &rule) const
{
    // A fixed cell stops being a target once its treasure is gone, unless it is the rival's home.
    if (rule.target == RivalTarget::cell)
        return treasureAt(state, rule.cell) >= 0 || rule.cell == m_rivalHome ? rule.cell : -1;
    const bool treasureLeft = state.treasures != 0;
    if (state.rivalCarried > 0 && (!rule.collectsAll || !treasureLeft))
        return m_rivalHome;
    const std::uint8_t *fromRival = m_distances->rival.data() + state.rival * CellCount;
    CellIndex chosen = -1;
    std::int64_t chosenValue = 0;
    int chosenDistance = Unreachable;
    // Whether a treasure of this value and distance beats the one chosen so far, before ties.
    const auto compare = [&](std::int64_t value, int distance) -> int {
        switch (rule.target) {
        case RivalTarget::nearest:
            return chosenDistance - distance;
        case RivalTarget::valuePerDistance:
        case RivalTarget::valuePerWalk: {
            const int extra = rule.target == RivalTarget::valuePerWalk ? 1 : 0;
            // A treasure under the rival comes first: it takes it without a move.
            if (distance + extra == 0 || chosenDistance + extra == 0)
                return (chosenDistance + extra) - (distance + extra);
            // Compares the ratios without dividing. With 4 at distance 1 chosen, 9 at distance 3
            // loses per distance (9 * 1 against 4 * 3) but wins per walk (9 * 2 against 4 * 4).
            const std::int64_t ours = value * (chosenDistance + extra);
            const std::int64_t theirs = chosenValue * (distance + extra);
            return ours > theirs ? 1 : ours < theirs ? -1 : 0;
        }
        case RivalTarget::mostValuable:
            if (value != chosenValue)
                return value > chosenValue ? 1 : -1;
            return chosenDistance - distance;
        case RivalTarget::nearestToPlayer:
            // For this target chosenValue holds the chosen treasure's distance from the player,
            // not its value.
            return static_cast<int>(chosenValue) - distance;
        case RivalTarget::cell:
        case RivalTarget::stays:
            break;
        }
        return 0;
    };
    // Each round clears the lowest set bit: 1010 in binary visits treasure 1, then treasure 3.
    for (std::uint64_t left = state.treasures; left != 0; left &= left - 1) {
        const ModelTreasure &treasure =
            m_treasures[static_cast<std::size_t>(std::countr_zero(left))];
        // What the rival cannot reach is left out even when the rule measures from the player.
        const int distance = fromRival[treasure.cell];
        if (distance == Unreachable)
            continue;
        // Aiming where the player is, the distance that counts is the player's, over anything
        // but walls.
        const int measured = rule.target == RivalTarget::nearestToPlayer
                                 ? rivalDistance(state.player, treasure.cell)
                                 : distance;
        const int better = chosen < 0 ? 1 : compare(treasure.value, measured);
        if (better > 0 || (better == 0 && comesFirst(treasure.cell, chosen, rule.ties))) {
            chosen = treasure.cell;
            chosenValue = rule.target == RivalTarget::nearestToPlayer ? measured : treasure.value;
            chosenDistance = distance;
        }
    }
    // Reached with a load when the rule collects all but no treasure left can be walked to.
    if (chosen < 0 && state.rivalCarried > 0)
        return m_rivalHome;
    return chosen;
}

void GameModel::rivalStep(ModelState &state, const RivalRule &rule) const
{
    TargetMemo &memo = m_targetMemo;
    const bool carrying = state.rivalCarried > 0;
    // The player's cell is not part of the key, so a target that depends on it, as with
    // nearestToPlayer, must not be stored in the memo.
    const CellIndex target = memo.rival == state.rival && memo.treasures == state.treasures &&
                                     memo.carrying == carrying && memo.rule == rule
                                 ? memo.target
                                 : rivalTarget(state, rule);
    if (target < 0 || target == state.rival)
        return;
    const std::uint8_t *toTarget = m_distances->rival.data() + target * CellCount;
    for (const TMove move : rule.upFirst ? UpFirstOrder : MoveOrder) {
        const std::optional<CellIndex> next = neighbour(state.rival, move);
        if (!next || toTarget[*next] == Unreachable || toTarget[*next] + 1 != toTarget[state.rival])
            continue;
        state.rival = *next;
        const int treasure = treasureAt(state, state.rival);
        // Any treasure stepped onto is taken, the target or not, and the next step then chooses
        // its target afresh.
        if (treasure >= 0) {
            state.rivalCarried += m_treasures[static_cast<std::size_t>(treasure)].value;
            state.treasures &= ~(std::uint64_t{1} << treasure);
        }
        if (state.rival == m_rivalHome) {
            state.rivalDelivered += state.rivalCarried;
            state.rivalCarried = 0;
        }
        // Aiming at the nearest, or at the most valuable and then the nearest, the rival keeps
        // its target while it walks there and takes nothing: each step nears it the most.
        if ((rule.target == RivalTarget::nearest || rule.target == RivalTarget::mostValuable) &&
            treasure < 0 && state.rival != target)
            memo = {rule, state.treasures, state.rival, carrying, target};
        return;
    }
}

std::optional<TMove> GameModel::towards(CellIndex from, CellIndex target) const
{
    const std::uint8_t *toTarget = m_distances->player.data() + target * CellCount;
    if (from == target || toTarget[from] == Unreachable)
        return std::nullopt;
    for (const TMove move : MoveOrder) {
        const std::optional<CellIndex> next = neighbour(from, move);
        // A blocked cell has a distance too, as a walk may end on it. Of two neighbours at 3 from
        // a cell at 4, one may be a worthless treasure, which must be skipped unless it is the
        // target itself. An unreachable neighbour gives 256, which matches no stored distance.
        if (next && toTarget[*next] + 1 == toTarget[from] &&
            (*next == target || !m_distances->blocksPlayer[static_cast<std::size_t>(*next)]))
            return move;
    }
    return std::nullopt;
}
