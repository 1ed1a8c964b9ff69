#include "matchreport.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

const char *endingName(GameEnding ending)
{
    switch (ending) {
    case GameEnding::gameOver:
        return "konec hry";
    case GameEnding::nothingToFetch:
        return "nic k sebrání";
    case GameEnding::failure:
        return "chyba";
    }
    return "";
}

QString endingText(const GameResult &game)
{
    return game.ending == GameEnding::nothingToFetch ? QStringLiteral("Nebylo co sebrat.")
                                                     : game.reason;
}

} // namespace

bool endedWell(const GameResult &game)
{
    return game.ending != GameEnding::failure;
}

MatchSummary summarize(const std::vector<GameResult> &games, double seconds)
{
    MatchSummary summary;
    summary.games = games.size();
    summary.seconds = seconds;
    if (games.empty())
        return summary;
    std::int64_t delivered = 0;
    std::int64_t optimum = 0;
    std::int64_t deliveredBesideOptimum = 0;
    std::size_t withOptimum = 0;
    summary.deliveredMin = games.front().delivered;
    summary.deliveredMax = games.front().delivered;
    for (const GameResult &game : games) {
        delivered += game.delivered;
        summary.moves += game.moves;
        summary.deliveredMin = std::min(summary.deliveredMin, game.delivered);
        summary.deliveredMax = std::max(summary.deliveredMax, game.delivered);
        if (game.optimum) {
            optimum += *game.optimum;
            deliveredBesideOptimum += game.delivered;
            ++withOptimum;
        }
    }
    if (withOptimum > 0) {
        summary.optimumMean = static_cast<double>(optimum) / static_cast<double>(withOptimum);
        summary.optimumShare =
            optimum > 0 ? static_cast<double>(deliveredBesideOptimum) / static_cast<double>(optimum)
                        : 1.0;
    }
    summary.deliveredMean = static_cast<double>(delivered) / static_cast<double>(games.size());
    summary.movesPerSecond = seconds > 0 ? static_cast<double>(summary.moves) / seconds : 0;
    return summary;
}

std::string matchTable(const std::vector<GameResult> &games, const MatchSummary &summary)
{
    std::string table = "   hra     id  tahy  nese  odneseno  optimum  konec\n";
    char line[96];
    for (std::size_t i = 0; i < games.size(); ++i) {
        const GameResult &game = games[i];
        std::snprintf(line, sizeof line, "%6zu %6d %5d %5d %9d ", i + 1, game.gameId, game.moves,
                      game.carried, game.delivered);
        table += line;
        if (game.optimum)
            std::snprintf(line, sizeof line, "%8d  ", *game.optimum);
        else
            std::snprintf(line, sizeof line, "%8s  ", "");
        table += line;
        table += endingText(game).toStdString();
        table += '\n';
    }
    std::snprintf(line, sizeof line, "Her: %zu\n", summary.games);
    table += line;
    std::snprintf(line, sizeof line, "Odneseno: průměr %.2f, nejméně %d, nejvíce %d\n",
                  summary.deliveredMean, summary.deliveredMin, summary.deliveredMax);
    table += line;
    if (summary.optimumMean) {
        std::snprintf(line, sizeof line, "Optimum: průměr %.2f, odneseno %.2f %% z něj\n",
                      *summary.optimumMean, 100 * *summary.optimumShare);
        table += line;
    }
    std::snprintf(line, sizeof line, "Tahů: %lld za %.3f s, %.0f tahů za sekundu\n",
                  static_cast<long long>(summary.moves), summary.seconds, summary.movesPerSecond);
    table += line;
    return table;
}

nlohmann::ordered_json matchJson(const std::vector<GameResult> &games, const MatchSummary &summary)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < games.size(); ++i) {
        const GameResult &game = games[i];
        list.push_back({{"game", i + 1},
                        {"id", game.gameId},
                        {"moves", game.moves},
                        {"carried", game.carried},
                        {"delivered", game.delivered},
                        {"optimum", game.optimum ? nlohmann::ordered_json(*game.optimum) : nullptr},
                        {"ending", endingName(game.ending)},
                        {"message", endingText(game).toStdString()}});
    }
    return {
        {"games", list},
        {"summary",
         {{"games", summary.games},
          {"delivered",
           {{"mean", summary.deliveredMean},
            {"min", summary.deliveredMin},
            {"max", summary.deliveredMax}}},
          {"optimum", summary.optimumMean ? nlohmann::ordered_json{{"mean", *summary.optimumMean},
                                                                   {"share", *summary.optimumShare}}
                                          : nlohmann::ordered_json(nullptr)},
          {"moves", summary.moves},
          {"seconds", summary.seconds},
          {"movesPerSecond", summary.movesPerSecond}}}};
}
