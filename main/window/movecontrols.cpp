/*
 * Decides from the game state and the keyboard mode which moves are open; buttons and keys share
 * gameRunning and isMoveBlocked and differ in the mode they need.
 */
#include "movecontrols.h"

namespace {

bool gameRunning(const TGameState &state)
{
    return state.GameId > 0;
}

} // namespace

bool isMoveBlocked(const TBoard &board, TPoint playerPos, TMove move)
{
    // Checked first: stepping from a position far off the board could overflow.
    if (!isOnBoard(playerPos))
        return true;
    const TPoint neighbour = movedBy(playerPos, move);
    // The board test comes first, so cellAt never gets a neighbour outside.
    return !isOnBoard(neighbour) || cellAt(board, neighbour).Kind == TCellKind::ckWall;
}

MoveControlStates moveControlStates(const TGameState &state, bool keyboardMode)
{
    const bool buttonsAllowed = !keyboardMode && gameRunning(state);
    const auto button = [&](TMove move) {
        return buttonsAllowed && !isMoveBlocked(state.Board, state.PlayerPos, move);
    };
    // Positional, in the order of the struct's fields. GameId 0 disables all controls but leaves
    // automatic stepping ticked.
    return {button(TMove::nahoru),  button(TMove::doleva), button(TMove::dolu),
            button(TMove::doprava), gameRunning(state),    gameRunning(state),
            state.GameId < 0};
}

bool keyMoveAllowed(const TGameState &state, bool keyboardMode, TMove move)
{
    return keyboardMode && gameRunning(state) && !isMoveBlocked(state.Board, state.PlayerPos, move);
}
