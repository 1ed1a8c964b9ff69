/*
 * Formats a game's state and the outcome of moves as plain text. The board reply is put together
 * from a helper for one cell and one for a walker's line; the other replies are a single line
 * each. The game is only read here.
 */
#include "replytext.h"

namespace server {

namespace {

void appendCell(std::string &text, const Board &board, Position p)
{
    // The kind is tested before the homes, so a treasure on a home would show its value. Each
    // branch adds two characters, which for treasures needs values from 0 to 99: 37 gives "3" and
    // "7".
    const Cell &cell = board.at(p);
    if (cell.kind == CellKind::Wall) {
        text += "XX";
    } else if (cell.kind == CellKind::Treasure) {
        // A leading blank keeps a one-digit value a number: " 5".
        text += cell.value < 10 ? ' ' : static_cast<char>('0' + cell.value / 10);
        text += static_cast<char>('0' + cell.value % 10);
    } else if (p == board.playerHome) {
        text += "++";
    } else if (board.rivalHome && p == *board.rivalHome) {
        text += "--";
    } else {
        text += "..";
    }
}

void appendWalker(std::string &text, const Walker &walker)
{
    // Positions count from 0 inside: x 0 and y 9 are written as "1 10".
    text += std::to_string(walker.position.x + 1) + ' ' + std::to_string(walker.position.y + 1) +
            ' ' + std::to_string(walker.carried) + ' ' + std::to_string(walker.delivered) + '\n';
}

} // namespace

std::string gameReply(std::int32_t gameId, const Game &game)
{
    std::string text = std::to_string(gameId) + '\n' + std::to_string(game.movesLeft()) + '\n';
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x)
            appendCell(text, game.board(), {x, y});
        text += '\n';
    }
    appendWalker(text, game.player());
    if (game.rival())
        appendWalker(text, *game.rival());
    return text;
}

std::string gameOverReply(const Game &game)
{
    // Any end but MovesUsedUp reads as no treasure left, so the game must be over.
    std::string text = game.end() == GameEnd::MovesUsedUp
                           ? "Konec hry: došly tahy. Odneseno: "
                           : "Konec hry: žádný poklad nezbyl. Odneseno: ";
    text += std::to_string(game.player().delivered);
    if (game.rival())
        text += ", soupeř odnesl: " + std::to_string(game.rival()->delivered);
    return text + ".\n";
}

std::string refusalReply(MoveResult result)
{
    // Any result but OffBoard reads as a wall, so pass only refused moves.
    return result == MoveResult::OffBoard ? "Chyba: tah mimo hrací plochu.\n"
                                          : "Chyba: v cestě je zeď.\n";
}

} // namespace server
