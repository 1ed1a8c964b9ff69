#include "game/replyreader.h"
#include "require.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace {

bool kindsValid(const TGameState &state)
{
    for (const auto &column : state.Board)
        for (const TCell &cell : column)
            if (cell.Kind != TCellKind::ckEmpty && cell.Kind != TCellKind::ckWall &&
                cell.Kind != TCellKind::ckTreasure)
                return false;
    return true;
}

// The first byte picks how the rest becomes text: ISO-8859-1, or raw UTF-16 so that
// characters above U+00FF (and lone surrogates) come in too. The text is applied twice,
// as two replies on the same state.
QString textOf(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    const auto *rest = reinterpret_cast<const char *>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    if (data[0] & 1) {
        QString text(restSize / 2, Qt::Uninitialized);
        std::memcpy(text.data(), rest, static_cast<std::size_t>(restSize / 2) * 2);
        return text;
    }
    return QString::fromLatin1(rest, restSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = textOf(data, size);
    TGameState state;
    for (int round = 0; round < 2; ++round) {
        const TGameState before = state;
        const ReplyResult result = applyReply(state, text);
        require(kindsValid(state));
        switch (result.outcome) {
        case ReplyOutcome::Error:
            require(state == before);
            require(result.message.startsWith(u"Chyba"));
            break;
        case ReplyOutcome::GameOver: {
            TGameState expected = before;
            expected.GameId = -1;
            require(state == expected);
            require(result.message.startsWith(u"Konec hry"));
            break;
        }
        case ReplyOutcome::Normal:
        case ReplyOutcome::Stopped:
            require(result.message.isEmpty());
            break;
        }
    }
    return 0;
}
