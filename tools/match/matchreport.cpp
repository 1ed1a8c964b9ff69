/*
 * Condenses finished games into a summary and renders games and summary as a text table or as
 * JSON. summarize() has to run first, as matchTable() and matchJson() print the figures they are
 * handed and do not check them against the games. Both number the games by their position in the
 * vector, from 1, so its order is the order shown.
 */
#include "matchreport.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

// These names go into the JSON as the "ending" value, so whoever reads that output may depend on
// their exact wording.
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
    // Reached only by a value outside the enumeration. Without a default branch, compilers can
    // warn when a new ending is not handled above.
    return "";
}

// A game with nothing left to fetch carries no reason, so it gets a fixed sentence here and its
// last column is not blank.
QString endingText(const GameResult &game)
{
    return game.ending == GameEnding::nothingToFetch ? QStringLiteral("Nebylo co sebrat.")
                                                     : game.reason;
}

} // namespace

std::string czechDecimal(double value, int decimals)
{
    // QString::number writes a point and no digit grouping whatever the locale, so one replacement
    // is enough: 1234.5 with two decimals becomes "1234,50".
    return QString::number(value, 'f', decimals).replace(u'.', u',').toStdString();
}

bool endedWell(const GameResult &game)
{
    return game.ending != GameEnding::failure;
}

MatchSummary summarize(const std::vector<GameResult> &games, double seconds)
{
    MatchSummary summary;
    summary.games = games.size();
    summary.seconds = seconds;
    // With no games the figures stay zero and the optimum unset; front() and the means below need
    // at least one game.
    if (games.empty())
        return summary;
    // Summed in 64 bits, as the totals of a large batch could outgrow the 32 bits of a single
    // game's figure.
    std::int64_t delivered = 0;
    std::int64_t optimum = 0;
    // Counts only the deliveries of games that have an optimum. If one game delivers 40 of 50 and
    // another delivers 30 with no optimum, the share is 40/50 = 0.8, while the mean delivery is
    // 35.
    std::int64_t deliveredBesideOptimum = 0;
    std::size_t withOptimum = 0;
    // Starts from a real game: a minimum starting at 0 would stay there.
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
        // An optimum of 0 in total means there was nothing to win, which counts as a full share
        // and avoids dividing by zero.
        summary.optimumShare =
            optimum > 0 ? static_cast<double>(deliveredBesideOptimum) / static_cast<double>(optimum)
                        : 1.0;
    }
    summary.deliveredMean = static_cast<double>(delivered) / static_cast<double>(games.size());
    summary.movesPerSecond = seconds > 0 ? static_cast<double>(summary.moves) / seconds : 0;
    return summary;
}

std::string gameLines(const std::vector<GameResult> &games)
{
    std::string table = "   hra     id  tahy  nese  odneseno  optimum  konec\n";
    // Holds only the numeric columns, whose widest values fit. The closing text has no fixed
    // length, so it is appended to the string directly.
    char line[96];
    for (std::size_t i = 0; i < games.size(); ++i) {
        const GameResult &game = games[i];
        std::snprintf(line, sizeof line, "%6zu %6d %5d %5d %9d ", i + 1, game.gameId, game.moves,
                      game.carried, game.delivered);
        table += line;
        // A missing optimum is padded to the same width, which keeps the last column aligned.
        if (game.optimum)
            std::snprintf(line, sizeof line, "%8d  ", *game.optimum);
        else
            std::snprintf(line, sizeof line, "%8s  ", "");
        table += line;
        table += endingText(game).toStdString();
        table += '\n';
    }
    return table;
}

std::string matchTable(const std::vector<GameResult> &games, const MatchSummary &summary)
{
    std::string table = gameLines(games);
    table += "Her: " + std::to_string(summary.games) + '\n';
    table += "Odneseno: průměr " + czechDecimal(summary.deliveredMean, 2) + ", nejméně " +
             std::to_string(summary.deliveredMin) + ", nejvíce " +
             std::to_string(summary.deliveredMax) + '\n';
    // summarize() sets the mean and the share together, so testing one covers both. The share is a
    // fraction and is shown as a percentage.
    if (summary.optimumMean)
        table += "Optimum: průměr " + czechDecimal(*summary.optimumMean, 2) + ", odneseno " +
                 czechDecimal(100 * *summary.optimumShare, 2) + " % z něj\n";
    table += "Tahů: " + std::to_string(summary.moves) + " za " + czechDecimal(summary.seconds, 3) +
             " s, " + czechDecimal(summary.movesPerSecond, 0) + " tahů za sekundu\n";
    return table;
}

// The braces hold pairs that start with a string, which the library turns into an object; the
// ordered type keeps the keys in the order written.
nlohmann::ordered_json gameJson(std::size_t number, const GameResult &game)
{
    return {{"game", number},
            {"id", game.gameId},
            {"moves", game.moves},
            {"carried", game.carried},
            {"delivered", game.delivered},
            {"optimum", game.optimum ? nlohmann::ordered_json(*game.optimum) : nullptr},
            {"ending", endingName(game.ending)},
            {"message", endingText(game).toStdString()}};
}

nlohmann::ordered_json matchJson(const std::vector<GameResult> &games, const MatchSummary &summary)
{
    // Created explicitly as an array, so that a run without games gives [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < games.size(); ++i)
        list.push_back(gameJson(i + 1, games[i]));
    // Unlike the table, this keeps the figures unrounded and the share as a fraction. A missing
    // optimum is null, so the key is present either way.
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
