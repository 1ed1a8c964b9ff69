#include "replay.h"

#include "base/failure.h"
#include "rulesjson.h"

#include <cstdint>
#include <optional>

namespace {

// The reason the saved game ended by a failure; none when it ended well or is not known.
std::optional<QString> savedFailure(const SavedGame &game)
{
    if (!game.manifest.is_object() || !game.manifest.contains("result") ||
        !game.manifest["result"].is_object())
        return std::nullopt;
    const nlohmann::json &result = game.manifest["result"];
    const auto text = [&result](const char *key) {
        return result.contains(key) && result[key].is_string() ? result[key].get<std::string>()
                                                               : std::string();
    };
    if (text("ending") != "chyba")
        return std::nullopt;
    return QString::fromStdString(text("message"));
}

// The manifest's server when the game was played on a local one; null otherwise.
const nlohmann::json *localServer(const SavedGame &game)
{
    const nlohmann::json &manifest = game.manifest;
    if (!manifest.is_object() || !manifest.contains("server") || !manifest["server"].is_object())
        return nullptr;
    const nlohmann::json &server = manifest["server"];
    return server.contains("local") && server["local"] == true ? &server : nullptr;
}

// The game's number in its run when a local server dealt it, which the run's table gave in
// place of the id that the job's server counted; none otherwise.
std::optional<std::int32_t> localGameNumber(const SavedGame &game)
{
    const nlohmann::json &manifest = game.manifest;
    if (!localServer(game) || !manifest.contains("game") || !manifest["game"].is_number_integer())
        return std::nullopt;
    return manifest["game"].get<std::int32_t>();
}

class SavedReplies : public HttpTransport
{
public:
    SavedReplies(const SavedGame &game, const std::optional<QString> &failure)
        : m_game(game), m_failure(failure)
    {}

    HttpBody get(const QString &) override
    {
        if (m_next >= m_game.replies.size())
            throw Failure(m_failure.value_or(QStringLiteral("Uložená hra nemá další odpověď.")));
        return m_game.replies[m_next++];
    }

private:
    const SavedGame &m_game;
    const std::optional<QString> &m_failure;
    std::size_t m_next = 0;
};

class SavedMoves : public ExternalPlayer
{
public:
    SavedMoves(const SavedGame &game, const std::optional<QString> &failure)
        : m_game(game), m_failure(failure)
    {}

    std::optional<TMove> move(const HttpBody &) override
    {
        if (m_next < m_game.requests.size())
            return m_game.requests[m_next++];
        if (m_failure)
            throw Failure(*m_failure);
        return std::nullopt;
    }

private:
    const SavedGame &m_game;
    const std::optional<QString> &m_failure;
    std::size_t m_next = 1; // the start asked for the first reply
};

} // namespace

GameResult replayGame(const SavedGame &game, const ReplyObserver &observer)
{
    const std::optional<QString> failure = savedFailure(game);
    SavedReplies transport(game, failure);
    SavedMoves moves(game, failure);
    GameSetup setup{QStringLiteral("127.0.0.1"), 1, MatchStrategy::greedy, &moves};
    // A local server's rules are known, so its games against the rival have their optimum.
    if (const nlohmann::json *server = localServer(game))
        setup.rules = rulesFromJson(server->contains("rules") ? (*server)["rules"] : nullptr);
    GameResult result = playGame(transport, setup, observer);
    if (const std::optional<std::int32_t> number = localGameNumber(game);
        number && result.gameId > 0)
        result.gameId = *number;
    return result;
}
