/*
 * Scans the board for treasures, asks PathCost for the way to each and keeps the best ratio of
 * value to cost met so far; a treasure whose path search throws Failure is passed over.
 */
#include "targetchoice.h"

#include "base/failure.h"
#include "pathing/pathfinder.h"

TPoint ChooseTarget(const TBoard &board, TPoint playerPos)
{
    TPoint best = NoPoint;
    double bestRatio = 0.0;
    for (std::int32_t x = 0; x < BoardSize; ++x) {
        for (std::int32_t y = 0; y < BoardSize; ++y) {
            const TPoint cell{x, y};
            if (cellAt(board, cell).Kind != TCellKind::ckTreasure) {
                continue;
            }
            std::int32_t cost = 0;
            try {
                cost = PathCost(board, playerPos, cell);
            } catch (const Failure &) {
                continue;
            }
            const double ratio =
                static_cast<double>(cellAt(board, cell).Value) / static_cast<double>(cost);
            // A value of 10 at cost 4 does not replace an earlier 5 at cost 2, as both give 2.5.
            if (ratio > bestRatio) {
                best = cell;
                bestRatio = ratio;
            }
        }
    }
    return best;
}
