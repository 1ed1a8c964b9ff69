#pragma once

#include "game/gamestate.h"

#include <QString>

#include <cstdint>
#include <vector>

inline const QString PathNotFoundText = QStringLiteral("Cesta nenalezena");

// The moves of a shortest walk from start to target, in walking order. Every cell of the walk
// but the target must be ckEmpty. Throws Failure(PathNotFoundText) when there is no such walk,
// also when start or target lies outside the board.
std::vector<TMove> FindPath(const TBoard &board, TPoint start, TPoint target);

// The number of moves FindPath(board, from, to) returns, plus 1; fails as FindPath does.
std::int32_t PathCost(const TBoard &board, TPoint from, TPoint to);
