/*
 * Draws a game state as text for a terminal. Each cell is reduced to a token, a short text with
 * its colour, and the legend below sends its own tokens through the same append(), so board and
 * legend cannot differ in colouring. The counters, the last move and an optional message follow as
 * plain lines. Nothing is kept between calls.
 */
#include "boardtext.h"

#include <array>
#include <cstdio>

namespace {

const char *const Reset = "\x1b[0m";

struct Token
{
    std::string text;
    const char *colour;
};

const Token Both{"@&", "\x1b[1;35m"};
const Token Player{"@@", "\x1b[1;36m"};
const Token Rival{"&&", "\x1b[1;31m"};
const Token Home{"++", "\x1b[32m"};
const Token RivalHome{"--", "\x1b[31m"};
const Token Wall{"XX", "\x1b[90m"};
const Token Free{"..", "\x1b[2m"};
const char *const TreasureColour = "\x1b[1;33m";

struct LegendEntry
{
    Token token;
    const char *meaning;
};

// Under the board, two lines of what its tokens mean.
const std::array<std::array<LegendEntry, 4>, 2> Legend{{
    {{{Player, "hráč"}, {Rival, "soupeř"}, {Both, "oba na jednom poli"}, {Home, "domov"}}},
    {{{RivalHome, "domov soupeře"},
      {Wall, "zeď"},
      {{"12", TreasureColour}, "poklad a jeho cena"},
      {Free, "volné pole"}}},
}};

// The moves as words with their diacritics.
const char *moveWord(TMove move)
{
    // Indexed by the numeric value of TMove, so the words must stay in the order of its values,
    // starting from 0.
    constexpr std::array<const char *, 4> words{"doleva", "doprava", "dolů", "nahoru"};
    return words[static_cast<std::size_t>(move)];
}

Token cellToken(const TGameState &state, TPoint p)
{
    // The order of the tests decides what shows when things share a cell: players cover homes, and
    // homes cover what the board holds there. The rival's positions count only while HasRival is
    // set.
    const bool player = state.PlayerPos == p;
    const bool rival = state.HasRival && state.RivalPos == p;
    if (player && rival)
        return Both;
    if (player)
        return Player;
    if (rival)
        return Rival;
    if (state.HomePos == p)
        return Home;
    if (state.HasRival && state.RivalHomePos == p)
        return RivalHome;
    const TCell &cell = cellAt(state.Board, p);
    switch (cell.Kind) {
    case TCellKind::ckWall:
        return Wall;
    case TCellKind::ckTreasure: {
        char value[16];
        // Padded to two characters so that columns line up: 5 becomes " 5" and 12 stays "12".
        std::snprintf(value, sizeof value, "%2d", cell.Value);
        return {value, TreasureColour};
    }
    case TCellKind::ckEmpty:
        break;
    }
    return Free;
}

void append(std::string &text, const Token &token, bool colour)
{
    if (colour)
        text += token.colour;
    text += token.text;
    // Reset after every token, so the blanks and meanings between legend tokens stay uncoloured.
    if (colour)
        text += Reset;
}

} // namespace

std::string boardText(const BoardView &view, bool colour)
{
    const TGameState &state = view.state;
    std::string text;
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x)
            append(text, cellToken(state, {x, y}), colour);
        text += '\n';
    }
    for (const auto &line : Legend) {
        const char *separator = "";
        for (const LegendEntry &entry : line) {
            text += separator;
            append(text, entry.token, colour);
            text += ' ';
            text += entry.meaning;
            separator = "   ";
        }
        text += '\n';
    }
    // The fixed text takes 52 bytes in UTF-8 and four ints at most 11 each, 96 in all, so the line
    // fits.
    char counters[160];
    std::snprintf(counters, sizeof counters,
                  "Nese: %d  Odneseno: %d  Tahů celkem: %d  Tahů zbývá: %d\n", state.Carried,
                  state.Delivered, view.totalMoves, state.MovesLeft);
    text += counters;
    text += "Tah: ";
    text += view.move ? moveWord(*view.move) : "start";
    text += '\n';
    if (!view.message.empty())
        text += view.message + '\n';
    return text;
}
