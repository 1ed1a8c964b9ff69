#include "rival.h"

#include "boardwalks.h"

namespace server {

namespace {

std::optional<Position> nearestTreasure(const Board &board, Position from)
{
    const WalkDistances distances = walkDistances(board, from);
    std::optional<Position> nearest;
    int nearestDistance = 0;
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            const int distance = distances[Board::index({x, y})];
            if (board.at({x, y}).kind != CellKind::Treasure || distance < 0)
                continue;
            if (!nearest || distance < nearestDistance) {
                nearest = Position{x, y};
                nearestDistance = distance;
            }
        }
    }
    return nearest;
}

} // namespace

std::optional<Direction> rivalMove(const Board &board, const Walker &rival)
{
    if (!board.rivalHome)
        return std::nullopt;
    const std::optional<Position> target =
        rival.carried > 0 ? board.rivalHome : nearestTreasure(board, rival.position);
    if (!target || *target == rival.position)
        return std::nullopt;

    const WalkDistances toTarget = walkDistances(board, *target);
    const int here = toTarget[Board::index(rival.position)];
    for (const Direction direction : Directions) {
        const Position next = stepped(rival.position, direction);
        if (isInside(next) && toTarget[Board::index(next)] >= 0 &&
            toTarget[Board::index(next)] == here - 1)
            return direction;
    }
    return std::nullopt;
}

} // namespace server
