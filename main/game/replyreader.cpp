/*
 * Applies the text of one reply to the game state. applyReply cuts it into lines and decides by
 * the first; unless that begins with one of two fixed prefixes, readNormalReply reads by fixed
 * line index: two numbers, the board rows, the player's line and, when present, the rival's. The
 * helpers write straight into the state and return false at a missing or unreadable item, and
 * their callers then stop without undoing anything.
 */
#include "replyreader.h"

#include "base/integerreader.h"
#include "replylines.h"

#include <QStringList>

namespace {

// Positions arrive 1-based; the subtraction wraps like the rest of the 32-bit arithmetic.
std::int32_t fromOneBased(std::int32_t coordinate)
{
    // Signed subtraction would be undefined for the smallest value; unsigned arithmetic turns it
    // into 2147483647.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(coordinate) - 1u);
}

bool readNumberLine(const QStringList &lines, qsizetype index, std::int32_t &field)
{
    if (index >= lines.size())
        return false;
    const auto number = readInteger(lines[index]);
    if (!number)
        return false;
    field = *number;
    return true;
}

std::optional<std::int32_t> tokenNumber(const QStringList &tokens, qsizetype number)
{
    if (number > tokens.size())
        return std::nullopt;
    return readInteger(tokens[number - 1]);
}

bool readPositionLine(const QStringList &lines, qsizetype index, TPoint &position,
                      std::int32_t &carried, std::int32_t &delivered)
{
    if (index >= lines.size())
        return false;
    const QStringList tokens = positionTokens(lines[index]);
    const auto x = tokenNumber(tokens, 1);
    const auto y = tokenNumber(tokens, 2);
    if (!x || !y)
        return false;
    // Stored before the third token is looked at: a line "3 4" sets position to (2, 3) and then
    // returns false with carried and delivered unchanged.
    position = {fromOneBased(*x), fromOneBased(*y)};
    const auto carriedValue = tokenNumber(tokens, 3);
    if (!carriedValue)
        return false;
    carried = *carriedValue;
    const auto deliveredValue = tokenNumber(tokens, 4);
    if (!deliveredValue)
        return false;
    delivered = *deliveredValue;
    return true;
}

void applyCellToken(TGameState &state, TPoint cell, QStringView token)
{
    TCell &target = cellAt(state.Board, cell);
    // Tested before the symbols, so a token read as a number other than -1 is a treasure even when
    // it starts with a sign. The token "-1" goes on to the switch, where its '-' marks the rival's
    // home.
    if (const auto number = readInteger(token); number && *number != -1) {
        target.Kind = TCellKind::ckTreasure;
        target.Value = *number;
        return;
    }
    switch (token.front().unicode()) {
    case u'+':
        target.Kind = TCellKind::ckEmpty;
        state.HomePos = cell;
        break;
    case u'-':
        target.Kind = TCellKind::ckEmpty;
        state.RivalHomePos = cell;
        break;
    case u'.':
        target.Kind = TCellKind::ckEmpty;
        break;
    case u'X':
        target.Kind = TCellKind::ckWall;
        break;
    default:
        break;
    }
}

bool readBoardRows(TGameState &state, const QStringList &lines)
{
    for (int y = 0; y < BoardSize; ++y) {
        const qsizetype index = y + 2;
        if (index >= lines.size())
            return false;
        const QStringView row = lines[index];
        for (int x = 0; x < BoardSize; ++x) {
            // Each cell takes two characters, so x = 3 starts at 6. The last cell may lack its
            // second one, since mid() then returns just the first.
            const qsizetype position = 2 * x;
            if (position >= row.size())
                return false;
            applyCellToken(state, {x, y}, row.mid(position, 2));
        }
    }
    return true;
}

// Assigns in the fixed order and stops at the first fault, keeping what came before it.
bool readNormalReply(TGameState &state, const QStringList &lines)
{
    // Only a '+' or '-' token in the rows sets these, so without the reset a home from an earlier
    // reply would remain.
    state.HomePos = NoPoint;
    state.RivalHomePos = NoPoint;
    if (!readNumberLine(lines, 0, state.GameId) || !readNumberLine(lines, 1, state.MovesLeft))
        return false;
    if (!readBoardRows(state, lines))
        return false;
    if (!readPositionLine(lines, 12, state.PlayerPos, state.Carried, state.Delivered))
        return false;
    state.HasRival = lines.size() > 13;
    if (state.HasRival)
        return readPositionLine(lines, 13, state.RivalPos, state.RivalCarried,
                                state.RivalDelivered);
    state.RivalPos = NoPoint;
    return true;
}

} // namespace

ReplyResult applyReply(TGameState &state, QStringView reply)
{
    const QStringList lines = replyLines(reply);
    // Also the case for a reply of nothing but line breaks; front() below needs at least one line.
    if (lines.isEmpty())
        return {ReplyOutcome::Stopped, {}};

    const QString &first = lines.front();
    if (first.startsWith(u"Konec hry")) {
        state.GameId = -1;
        return {ReplyOutcome::GameOver, first};
    }
    if (first.startsWith(u"Chyba"))
        return {ReplyOutcome::Error, first};

    return {readNormalReply(state, lines) ? ReplyOutcome::Normal : ReplyOutcome::Stopped, {}};
}
