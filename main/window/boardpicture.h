#pragma once

#include "game/gamestate.h"

#include <QImage>

inline constexpr int BoardCellSize = 20;
inline constexpr int BoardPictureSize = BoardSize * BoardCellSize;

// The board as the player sees it, made from the state alone: one 20 x 20 square per cell,
// rows from the top, a black one-pixel outline, each treasure's value written in its square.
QImage boardPicture(const TGameState &state);
