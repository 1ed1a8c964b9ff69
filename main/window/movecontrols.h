#pragma once

#include "game/gamestate.h"

// A move is blocked when its neighbour lies off the board or is a wall; nothing else blocks,
// and a player off the board has every move blocked.
bool isMoveBlocked(const TBoard &board, TPoint playerPos, TMove move);

// Which of the window's move and autopilot controls the state allows.
struct MoveControlStates
{
    bool up = false;
    bool left = false;
    bool down = false;
    bool right = false;
    bool autopilotStep = false;
    bool autoStepping = false;
    // After a game over automatic stepping is switched off; otherwise it is left alone.
    bool uncheckAutoStepping = false;

    friend bool operator==(const MoveControlStates &, const MoveControlStates &) = default;
};

// The buttons need keyboard mode off, the keys need it on; both need a running game.
MoveControlStates moveControlStates(const TGameState &state, bool keyboardMode);

// Whether an arrow key may send the move now.
bool keyMoveAllowed(const TGameState &state, bool keyboardMode, TMove move);
