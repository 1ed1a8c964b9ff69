#include "boardtext.h"

#include <cstdio>

namespace {

const char *const Reset = "\x1b[0m";

struct Token
{
    std::string text;
    const char *colour;
};

Token cellToken(const TGameState &state, TPoint p)
{
    const bool player = state.PlayerPos == p;
    const bool rival = state.HasRival && state.RivalPos == p;
    if (player && rival)
        return {"@&", "\x1b[1;35m"};
    if (player)
        return {"@@", "\x1b[1;36m"};
    if (rival)
        return {"&&", "\x1b[1;31m"};
    if (state.HomePos == p)
        return {"++", "\x1b[32m"};
    if (state.HasRival && state.RivalHomePos == p)
        return {"--", "\x1b[31m"};
    const TCell &cell = cellAt(state.Board, p);
    switch (cell.Kind) {
    case TCellKind::ckWall:
        return {"XX", "\x1b[90m"};
    case TCellKind::ckTreasure: {
        char value[16];
        std::snprintf(value, sizeof value, "%2d", cell.Value);
        return {value, "\x1b[1;33m"};
    }
    case TCellKind::ckEmpty:
        break;
    }
    return {"..", "\x1b[2m"};
}

} // namespace

std::string boardText(const BoardView &view, bool colour)
{
    const TGameState &state = view.state;
    std::string text;
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            const Token token = cellToken(state, {x, y});
            if (colour)
                text += token.colour;
            text += token.text;
            if (colour)
                text += Reset;
        }
        text += '\n';
    }
    char counters[160];
    std::snprintf(counters, sizeof counters,
                  "Nese: %d  Odneseno: %d  Tahů celkem: %d  Tahů zbývá: %d\n", state.Carried,
                  state.Delivered, view.totalMoves, state.MovesLeft);
    text += counters;
    text += "Tah: ";
    text += view.move ? moveName(*view.move) : "start";
    text += '\n';
    if (!view.message.empty())
        text += view.message + '\n';
    return text;
}
