#include "pathfinder.h"

#include "base/failure.h"

#include <array>

namespace {

// Moves from the target, indexed [X][Y]; -1 for a cell not reached.
using DistanceGrid = std::array<std::array<std::int32_t, BoardSize>, BoardSize>;

std::int32_t &distanceAt(DistanceGrid &grid, TPoint p)
{
    return grid[static_cast<std::size_t>(p.X)][static_cast<std::size_t>(p.Y)];
}

bool isEnterable(const TBoard &board, TPoint p)
{
    const TCellKind kind = cellAt(board, p).Kind;
    return kind != TCellKind::ckWall && kind != TCellKind::ckTreasure;
}

// Breadth-first from the target until the start leaves the queue. The queue is a fixed array:
// every cell enters it at most once.
void searchFromTarget(const TBoard &board, TPoint start, TPoint target, DistanceGrid &grid)
{
    if (!isOnBoard(target)) {
        throw Failure(PathNotFoundText);
    }
    for (auto &column : grid) {
        column.fill(-1);
    }
    distanceAt(grid, target) = 0;

    std::array<TPoint, BoardSize * BoardSize> queue;
    std::size_t head = 0;
    std::size_t tail = 0;
    queue[tail++] = target;
    bool startTaken = false;
    while (head < tail) {
        const TPoint c = queue[head++];
        if (c == start) {
            startTaken = true;
            break;
        }
        const std::int32_t next = distanceAt(grid, c) + 1;
        const std::array<TPoint, 4> neighbours{TPoint{c.X + 1, c.Y}, TPoint{c.X - 1, c.Y},
                                               TPoint{c.X, c.Y + 1}, TPoint{c.X, c.Y - 1}};
        for (const TPoint n : neighbours) {
            if (isOnBoard(n) && distanceAt(grid, n) == -1 && isEnterable(board, n)) {
                distanceAt(grid, n) = next;
                queue[tail++] = n;
            }
        }
    }
    if (!startTaken) {
        throw Failure(PathNotFoundText);
    }
}

} // namespace

std::vector<TMove> FindPath(const TBoard &board, TPoint start, TPoint target)
{
    DistanceGrid grid;
    searchFromTarget(board, start, target, grid);

    std::vector<TMove> moves;
    moves.reserve(static_cast<std::size_t>(distanceAt(grid, start)));
    TPoint current = start;
    // One pass may append a horizontal and then a vertical move; each check sees the cell the
    // checks before it left.
    const auto stepIfCloser = [&](TPoint n, TMove move) {
        if (isOnBoard(n) && distanceAt(grid, n) >= 0 &&
            distanceAt(grid, n) < distanceAt(grid, current)) {
            current = n;
            moves.push_back(move);
        }
    };
    while (current != target) {
        stepIfCloser({current.X + 1, current.Y}, TMove::doprava);
        stepIfCloser({current.X - 1, current.Y}, TMove::doleva);
        stepIfCloser({current.X, current.Y + 1}, TMove::dolu);
        stepIfCloser({current.X, current.Y - 1}, TMove::nahoru);
    }
    return moves;
}

std::int32_t PathCost(const TBoard &board, TPoint from, TPoint to)
{
    // The walk back makes exactly one move per unit of the start's distance.
    DistanceGrid grid;
    searchFromTarget(board, from, to, grid);
    return distanceAt(grid, from) + 1;
}
