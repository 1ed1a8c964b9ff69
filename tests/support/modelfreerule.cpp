/*
 * Picks one move for a game state from walking distances alone. Breadth-first floods from the
 * player and from home give the distances by which treasures are filtered and ranked. A further
 * flood from the chosen goal then yields the first step towards it. Home becomes the goal only
 * when no treasure qualifies and something is carried.
 */
#include "modelfreerule.h"

#include <array>
#include <deque>

namespace {

// The order breaks ties: where two neighbours lie equally near the goal, firstMove takes the one
// listed earlier.
constexpr std::array<TMove, 4> Moves{TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru};

using Walks = std::array<std::array<int, BoardSize>, BoardSize>;

// Moves from `from` to every cell over anything but walls and treasures worth nothing; -1 where
// none.
Walks walksFrom(const TBoard &board, TPoint from)
{
    Walks walks;
    for (auto &column : walks)
        column.fill(-1);
    walks[from.X][from.Y] = 0;
    std::deque<TPoint> queue{from};
    while (!queue.empty()) {
        const TPoint at = queue.front();
        queue.pop_front();
        const TCell &cell = cellAt(board, at);
        // A treasure worth nothing gets a distance, but the flood does not go on from it. The
        // start is exempt, or a flood beginning on such a cell would end at once.
        if (at != from && cell.Kind == TCellKind::ckTreasure && cell.Value <= 0)
            continue;
        for (const TMove move : Moves) {
            const TPoint next = movedBy(at, move);
            if (isOnBoard(next) && cellAt(board, next).Kind != TCellKind::ckWall &&
                walks[next.X][next.Y] < 0) {
                // The queue runs in order of distance, so the first number written to a cell is
                // its smallest and the cell is never queued again.
                walks[next.X][next.Y] = walks[at.X][at.Y] + 1;
                queue.push_back(next);
            }
        }
    }
    return walks;
}

// Floods from the goal, so the step wanted is to a neighbour whose distance is one less: from 5 to
// 4. An unreachable start holds -1, which no neighbour can match.
std::optional<TMove> firstMove(const TBoard &board, TPoint from, TPoint to)
{
    const Walks back = walksFrom(board, to);
    for (const TMove move : Moves) {
        const TPoint next = movedBy(from, move);
        if (isOnBoard(next) && back[next.X][next.Y] >= 0 &&
            back[next.X][next.Y] + 1 == back[from.X][from.Y])
            return move;
    }
    return std::nullopt;
}

} // namespace

std::optional<TMove> modelFreeMove(const TGameState &state)
{
    if (!isOnBoard(state.PlayerPos) || !isOnBoard(state.HomePos) || state.MovesLeft <= 0)
        return std::nullopt;
    const Walks fromPlayer = walksFrom(state.Board, state.PlayerPos);
    const Walks fromHome = walksFrom(state.Board, state.HomePos);
    std::optional<TPoint> target;
    double targetRatio = 0;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) {
            const TCell &cell = state.Board[x][y];
            const int there = fromPlayer[x][y];
            const int home = fromHome[x][y];
            // there <= 0 drops cells out of reach (-1) and the player's own cell (0), which also
            // keeps zero out of the division below.
            if (cell.Kind != TCellKind::ckTreasure || cell.Value <= 0 || there <= 0 || home < 0 ||
                there + home > state.MovesLeft)
                continue;
            const double ratio = static_cast<double>(cell.Value) / there;
            // Value 12 at 4 moves (3.0) beats 20 at 8 moves (2.5). On a tie the first in scan
            // order stays.
            if (ratio > targetRatio) {
                target = TPoint{x, y};
                targetRatio = ratio;
            }
        }
    if (target)
        return firstMove(state.Board, state.PlayerPos, *target);
    if (state.Carried > 0 && state.PlayerPos != state.HomePos)
        return firstMove(state.Board, state.PlayerPos, state.HomePos);
    return std::nullopt;
}
