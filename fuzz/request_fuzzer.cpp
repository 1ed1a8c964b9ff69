#include "game/replyreader.h"
#include "require.h"
#include "server/gamestore.h"
#include "server/requesthandler.h"
#include "server/requesttarget.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

constexpr server::GameSettings Settings{1, 20, 10, true};

// The input is a request's target, split as the server splits it. One store serves every
// input, so that games started by one input are moved by later ones and the store's limit
// is reached.
server::HttpReply handled(std::string_view request)
{
    static server::GameStore store(Settings);
    const server::RequestTarget target = server::requestTarget(request);
    return server::handleRequest(store, target.path, target.query);
}

// Every reply is one line or a whole game, in UTF-8 with nothing that the client's line
// cutting would treat specially.
void checkBody(const std::string &body)
{
    require(!body.empty() && body.back() == '\n');
    require(std::none_of(body.begin(), body.end(),
                         [](char c) { return c == '\0' || c == '\r' || c == '\'' || c == '"'; }));
    const QString text = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    require(text.toUtf8().toStdString() == body);

    const auto lines = std::count(body.begin(), body.end(), '\n');
    TGameState state;
    const ReplyResult result = applyReply(state, text);
    switch (result.outcome) {
    case ReplyOutcome::Normal:
        require(lines == 14);
        require(state.GameId >= 1);
        require(state.MovesLeft >= 1 && state.MovesLeft <= Settings.moves);
        require(isOnBoard(state.PlayerPos) && isOnBoard(state.HomePos));
        require(isOnBoard(state.RivalPos) && isOnBoard(state.RivalHomePos));
        require(cellAt(state.Board, state.PlayerPos).Kind == TCellKind::ckEmpty);
        break;
    case ReplyOutcome::Error:
    case ReplyOutcome::GameOver:
        require(lines == 1);
        break;
    case ReplyOutcome::Stopped:
        require(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view request(reinterpret_cast<const char *>(data), size);
    const server::HttpReply reply = handled(request);
    const std::string_view path = request.substr(0, request.find('?'));
    if (path == "/start" || path == "/tah") {
        require(reply.status == 200);
        checkBody(reply.body);
    } else {
        require(reply.status == 404 && reply.body == "Nenalezeno.\n");
    }
    return 0;
}
