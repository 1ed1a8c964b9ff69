#include "gamemodel.h"

#include <bit>

namespace {

constexpr std::array<TMove, 4> MoveOrder{TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru};

std::optional<CellIndex> neighbour(CellIndex cell, TMove move)
{
    const TPoint next = movedBy(cellPoint(cell), move);
    if (!isOnBoard(next))
        return std::nullopt;
    return cellIndex(next);
}

} // namespace

std::optional<GameModel> GameModel::of(const TGameState &state)
{
    if (!isOnBoard(state.HomePos) || !isOnBoard(state.PlayerPos))
        return std::nullopt;
    if (state.HasRival && (!isOnBoard(state.RivalHomePos) || !isOnBoard(state.RivalPos)))
        return std::nullopt;
    GameModel model;
    model.m_treasureAt.fill(-1);
    for (CellIndex cell = 0; cell < CellCount; ++cell) {
        const TCell &content = cellAt(state.Board, cellPoint(cell));
        const auto at = static_cast<std::size_t>(cell);
        model.m_wall[at] = content.Kind == TCellKind::ckWall;
        if (content.Kind != TCellKind::ckTreasure)
            continue;
        if (model.m_treasures.size() == MaxModelTreasures)
            return std::nullopt;
        model.m_treasureAt[at] = static_cast<std::int8_t>(model.m_treasures.size());
        model.m_treasures.push_back({cell, content.Value});
        // A treasure worth nothing or less is never walked over.
        model.m_blocksPlayer[at] = content.Value <= 0;
    }
    for (std::size_t i = 0; i < model.m_wall.size(); ++i)
        model.m_blocksPlayer[i] = model.m_blocksPlayer[i] || model.m_wall[i];
    model.m_home = cellIndex(state.HomePos);
    if (state.HasRival)
        model.m_rivalHome = cellIndex(state.RivalHomePos);
    model.fillDistances(model.m_playerDistance, true);
    if (model.hasRival())
        model.fillDistances(model.m_rivalDistance, false);
    return model;
}

void GameModel::fillDistances(DistanceTable &table, bool treasuresBlock) const
{
    const std::array<bool, CellCount> &blocked = treasuresBlock ? m_blocksPlayer : m_wall;
    table.fill(Unreachable);
    for (CellIndex start = 0; start < CellCount; ++start) {
        std::uint8_t *row = table.data() + start * CellCount;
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
                if (!to || m_wall[static_cast<std::size_t>(*to)] || row[*to] != Unreachable)
                    continue;
                row[*to] = static_cast<std::uint8_t>(row[from] + 1);
                queue[tail++] = *to;
            }
        }
    }
}

std::optional<ModelState> GameModel::read(const TGameState &state) const
{
    if (!isOnBoard(state.PlayerPos) || state.HasRival != hasRival() ||
        cellIndex(state.HomePos) != m_home || !isOnBoard(state.HomePos))
        return std::nullopt;
    if (hasRival() && (!isOnBoard(state.RivalPos) || !isOnBoard(state.RivalHomePos) ||
                       cellIndex(state.RivalHomePos) != m_rivalHome))
        return std::nullopt;
    ModelState read;
    for (CellIndex cell = 0; cell < CellCount; ++cell) {
        const TCell &content = cellAt(state.Board, cellPoint(cell));
        const auto at = static_cast<std::size_t>(cell);
        if ((content.Kind == TCellKind::ckWall) != m_wall[at])
            return std::nullopt;
        if (content.Kind != TCellKind::ckTreasure)
            continue;
        const int treasure = m_treasureAt[at];
        if (treasure < 0 || m_treasures[static_cast<std::size_t>(treasure)].value != content.Value)
            return std::nullopt;
        read.treasures |= std::uint64_t{1} << treasure;
    }
    read.player = cellIndex(state.PlayerPos);
    read.movesLeft = state.MovesLeft;
    read.carried = state.Carried;
    read.delivered = state.Delivered;
    if (hasRival()) {
        read.rival = cellIndex(state.RivalPos);
        read.rivalCarried = state.RivalCarried;
        read.rivalDelivered = state.RivalDelivered;
    }
    return read;
}

bool GameModel::accepts(CellIndex from, TMove move) const
{
    const std::optional<CellIndex> to = neighbour(from, move);
    return to && !m_wall[static_cast<std::size_t>(*to)];
}

int GameModel::treasureAt(const ModelState &state, CellIndex cell) const
{
    const int treasure = m_treasureAt[static_cast<std::size_t>(cell)];
    return treasure >= 0 && (state.treasures >> treasure & 1) != 0 ? treasure : -1;
}

ModelState GameModel::after(ModelState state, TMove move) const
{
    --state.movesLeft;
    state.player = *neighbour(state.player, move);
    if (const int treasure = treasureAt(state, state.player); treasure >= 0) {
        state.carried += m_treasures[static_cast<std::size_t>(treasure)].value;
        state.treasures &= ~(std::uint64_t{1} << treasure);
    }
    if (state.player == m_home) {
        state.delivered += state.carried;
        state.carried = 0;
    }
    if (hasRival())
        rivalMoves(state);
    state.over = state.movesLeft <= 0 || (state.treasures == 0 && state.carried == 0);
    return state;
}

CellIndex GameModel::rivalTarget(const ModelState &state) const
{
    if (state.rivalCarried > 0)
        return m_rivalHome;
    const std::uint8_t *fromRival = m_rivalDistance.data() + state.rival * CellCount;
    CellIndex nearest = -1;
    int nearestDistance = Unreachable;
    // Cells in ascending order: of equally near treasures the first stays.
    for (std::uint64_t left = state.treasures; left != 0; left &= left - 1) {
        const CellIndex cell = m_treasures[static_cast<std::size_t>(std::countr_zero(left))].cell;
        const int distance = fromRival[cell];
        if (distance < nearestDistance || (distance == nearestDistance && cell < nearest)) {
            nearest = cell;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void GameModel::rivalMoves(ModelState &state) const
{
    const CellIndex target = rivalTarget(state);
    if (target < 0 || target == state.rival)
        return;
    const std::uint8_t *toTarget = m_rivalDistance.data() + target * CellCount;
    for (const TMove move : MoveOrder) {
        const std::optional<CellIndex> next = neighbour(state.rival, move);
        if (!next || toTarget[*next] == Unreachable || toTarget[*next] + 1 != toTarget[state.rival])
            continue;
        state.rival = *next;
        if (const int treasure = treasureAt(state, state.rival); treasure >= 0) {
            state.rivalCarried += m_treasures[static_cast<std::size_t>(treasure)].value;
            state.treasures &= ~(std::uint64_t{1} << treasure);
        }
        if (state.rival == m_rivalHome) {
            state.rivalDelivered += state.rivalCarried;
            state.rivalCarried = 0;
        }
        return;
    }
}

std::optional<TMove> GameModel::towards(CellIndex from, CellIndex target) const
{
    const std::uint8_t *toTarget = m_playerDistance.data() + target * CellCount;
    if (from == target || toTarget[from] == Unreachable)
        return std::nullopt;
    for (const TMove move : MoveOrder) {
        const std::optional<CellIndex> next = neighbour(from, move);
        if (next && toTarget[*next] + 1 == toTarget[from] &&
            (*next == target || !m_blocksPlayer[static_cast<std::size_t>(*next)]))
            return move;
    }
    return std::nullopt;
}
