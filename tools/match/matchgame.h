#pragma once

#include "game/gamestate.h"
#include "game/httptransport.h"
#include "game/replyreader.h"
#include "server/gamerules.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

enum class MatchStrategy { greedy, plan, best };

// How a game ended: by the server's "Konec hry", by the autopilot having nothing to fetch,
// or by a failure, whose text is the reason.
enum class GameEnding { gameOver, nothingToFetch, failure };

struct GameResult
{
    std::int32_t gameId = 0;
    // Moves the server accepted: a refused ("Chyba") move costs nothing.
    std::int32_t moves = 0;
    std::int32_t carried = 0;
    std::int32_t delivered = 0;
    GameEnding ending = GameEnding::failure;
    // The "Konec hry" line or the failure's text; empty when nothing was left to fetch.
    QString reason;
    // The most the game allowed from its start reply; none where the rules are not known, the
    // search ran out of work, or the board is not one the rules cover.
    std::optional<std::int32_t> optimum;
    // What the rival delivered, from the "Konec hry" line or else its last counter; none
    // without a rival.
    std::optional<std::int32_t> rivalDelivered;
};

// One reply as received, with the state it left and the move that asked for it (none for the
// start).
struct ReplySeen
{
    const HttpBody &reply;
    const ReplyResult &result;
    const TGameState &state;
    std::int32_t totalMoves;
    std::optional<TMove> move;
};

using ReplyObserver = std::function<void(const ReplySeen &)>;

// Moves from outside the built-in strategies: a bot, or the moves of a saved game.
class ExternalPlayer
{
public:
    virtual ~ExternalPlayer() = default;

    // The move after a reply that did not end the game; none to send nothing more. Throws
    // Failure to end the game with its text.
    virtual std::optional<TMove> move(const HttpBody &reply) = 0;
    // The reply that ended the game; a failure here changes nothing.
    virtual void ended(const HttpBody &) {}
};

struct GameSetup
{
    QString host;
    std::int32_t port = 0;
    MatchStrategy strategy = MatchStrategy::greedy;
    ExternalPlayer *player = nullptr; // set: it moves instead of the strategy
    // The server's rules when known, as for local servers: only then has a game with a rival an
    // optimum.
    std::optional<server::GameRules> rules = std::nullopt;
};

// An external player's moves that the server refuses one after another end its game at this
// count, as refused moves cost nothing and would never end it.
constexpr std::int32_t RefusedMovesLimit = 100;

// Plays one whole game: the start, then autopilot steps until a step sends nothing or the
// reply is "Konec hry". Never throws: a failure ends the game with its text as the reason.
GameResult playGame(HttpTransport &transport, const GameSetup &setup,
                    const ReplyObserver &observer = {});

// The final delivery shows only in the "Konec hry" line ("Odneseno: 57"); without that
// figure the last counter stands.
std::int32_t deliveredAtEnd(const QString &gameOverLine, std::int32_t lastDelivered);
// The same for the rival: ", soupeř odnesl: 40".
std::int32_t rivalDeliveredAtEnd(const QString &gameOverLine, std::int32_t lastDelivered);
