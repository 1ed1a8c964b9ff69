#pragma once

#include "game/gamestate.h"

#include <cstdint>
#include <optional>
#include <string>

struct BoardView
{
    const TGameState &state;
    std::int32_t totalMoves;
    std::optional<TMove> move; // none after the start
    std::string message;       // a "Konec hry" or "Chyba" line, else empty
};

// The 10 x 10 board as text, two characters a cell as the server writes them ("XX" wall,
// " 5" treasure, "++" home, "--" the rival's home, ".." free), with "@@" for the player,
// "&&" for the rival and "@&" for both; under it a legend of these, then the four counters and
// the move just sent.
// With colour, ANSI escapes set each kind of cell apart.
std::string boardText(const BoardView &view, bool colour);
