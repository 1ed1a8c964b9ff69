/*
 * Searches the board breadth first from a start cell, one step in each of Directions at a time.
 * The connectivity test needs just one such search: steps can be walked back, so if one cell that
 * is no wall reaches all the others, they all reach one another.
 */
#include "boardwalks.h"

#include <algorithm>

namespace server {

WalkDistances walkDistances(const Board &board, Position start)
{
    WalkDistances distances;
    distances.fill(-1);
    if (!isInside(start) || board.at(start).kind == CellKind::Wall)
        return distances;

    // A cell's distance is set before it is queued and a set distance bars it from then on, so
    // each cell enters once at most and tail stays within the array.
    std::array<Position, BoardSize * BoardSize> queue;
    std::size_t head = 0;
    std::size_t tail = 0;
    queue[tail++] = start;
    distances[Board::index(start)] = 0;
    while (head < tail) {
        const Position from = queue[head++];
        for (const Direction direction : Directions) {
            const Position to = stepped(from, direction);
            if (!isInside(to) || board.at(to).kind == CellKind::Wall ||
                distances[Board::index(to)] >= 0)
                continue;
            distances[Board::index(to)] = distances[Board::index(from)] + 1;
            queue[tail++] = to;
        }
    }
    return distances;
}

bool freeCellsConnected(const Board &board)
{
    const auto firstFree =
        std::find_if(board.cells.begin(), board.cells.end(),
                     [](const Cell &cell) { return cell.kind != CellKind::Wall; });
    // A board of walls alone counts as connected.
    if (firstFree == board.cells.end())
        return true;
    // Row-order index back to x and y: were BoardSize 10, index 23 would be x 3, y 2.
    const auto index = static_cast<int>(firstFree - board.cells.begin());
    const WalkDistances distances = walkDistances(board, {index % BoardSize, index / BoardSize});
    for (std::size_t i = 0; i < board.cells.size(); ++i)
        if (board.cells[i].kind != CellKind::Wall && distances[i] < 0)
            return false;
    return true;
}

} // namespace server
