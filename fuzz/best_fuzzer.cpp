// The best strategy on arbitrary sequences of replies: reply texts as the reader takes them and
// edits of the state no reader would make (positions off the board, several treasures under
// the walkers, values and moves out of range, a game id that changes). Between them every step
// must end within its work, throw nothing but a failure to send, and send only moves onto the
// board; a sent move is then played by our server's rules.

#include "base/failure.h"
#include "best/bestautopilot.h"
#include "game/replyreader.h"
#include "require.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace {

// The searches' limits, what they may overrun and the rival's walks compared for the hedges.
constexpr std::uint64_t MostWork = BestAutopilot::StepWork + BestAutopilot::HedgeWork +
                                   BestAutopilot::StepWork / 4 + 20 * BestAutopilot::HedgeHorizon;
constexpr int ExtraSteps = 4;

std::int32_t wide(std::uint8_t high, std::uint8_t low)
{
    // Small values mostly, and now and then the ends of the range.
    const auto small = static_cast<std::int16_t>(high << 8 | low);
    switch (high >> 6) {
    case 0:
        return small % 40;
    case 1:
        return small;
    case 2:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(small) * 65537U);
    default:
        return (low & 1) != 0 ? INT32_MAX - (low >> 1) : INT32_MIN + (low >> 1);
    }
}

TPoint point(std::uint8_t a, std::uint8_t b)
{
    return {a % 13 - 1, b % 13 - 1};
}

void edit(TGameState &state, const std::uint8_t *data, std::size_t size)
{
    for (std::size_t at = 0; at + 3 <= size; at += 3) {
        const std::uint8_t a = data[at + 1];
        const std::uint8_t b = data[at + 2];
        switch (data[at] % 10) {
        case 0:
        case 1: {
            TCell &cell = state.Board[a % BoardSize][a / BoardSize % BoardSize];
            cell.Kind = static_cast<TCellKind>(b % 3);
            cell.Value = wide(b, a);
            break;
        }
        case 2:
            state.PlayerPos = point(a, b);
            break;
        case 3:
            state.HomePos = point(a, b);
            break;
        case 4:
            state.RivalPos = point(a, b);
            break;
        case 5:
            state.RivalHomePos = point(a, b);
            break;
        case 6:
            state.MovesLeft = wide(a, b);
            break;
        case 7:
            state.GameId = wide(a, b);
            break;
        case 8:
            state.HasRival = (a & 1) != 0;
            state.Carried = wide(a, b);
            break;
        case 9:
            state.Delivered = wide(a, b);
            state.RivalCarried = wide(b, a);
            break;
        }
    }
}

// The reply our server would give to an accepted move, the rival left where it stands.
void play(TGameState &state, TMove move)
{
    const TPoint next = movedBy(state.PlayerPos, move);
    if (cellAt(state.Board, next).Kind == TCellKind::ckWall)
        return;
    state.MovesLeft = state.MovesLeft == INT32_MIN ? INT32_MIN : state.MovesLeft - 1;
    state.PlayerPos = next;
    TCell &cell = cellAt(state.Board, next);
    if (cell.Kind == TCellKind::ckTreasure) {
        state.Carried = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.Carried) +
                                                  static_cast<std::uint32_t>(cell.Value));
        cell = {};
    }
    if (next == state.HomePos) {
        state.Delivered = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.Delivered) +
                                                    static_cast<std::uint32_t>(state.Carried));
        state.Carried = 0;
    }
}

} // namespace

// Records of [length][kind][length bytes]: an even kind is a reply text, an odd one edits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TGameState state;
    bool failSend = false;
    BestAutopilot best(state, [&](TMove move) {
        require(isOnBoard(state.PlayerPos) && isOnBoard(movedBy(state.PlayerPos, move)));
        if (failSend)
            throw Failure(QStringLiteral("Spojení selhalo"));
        play(state, move);
    });
    const auto step = [&] {
        try {
            best.step();
        } catch (const Failure &) {
        }
        require(best.lastStepWork() <= MostWork);
    };
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 2);
        const std::uint8_t kind = data[at + 1];
        const std::uint8_t *payload = data + at + 2;
        at += 2 + length;
        if (kind % 2 == 0)
            applyReply(state, QString::fromLatin1(reinterpret_cast<const char *>(payload),
                                                  static_cast<qsizetype>(length)));
        else
            edit(state, payload, length);
        failSend = kind % 7 == 3;
        step();
    }
    failSend = false;
    for (int i = 0; i < ExtraSteps; ++i)
        step();
    return 0;
}
