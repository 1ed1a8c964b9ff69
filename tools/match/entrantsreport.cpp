/*
 * Reports a run of several entrants twice over, as a text table for people and as JSON for
 * programs. Both condense an entrant's games with entrantFigures() and compare each two entrants
 * through the deliveries of their games, so the two forms show the same results. The table is
 * built from cells of fixed width, and headings and rows must use the same widths in the same
 * order. Optional figures, such as the optimum or the rival, leave out cells or sections in the
 * table and become null in the JSON.
 */
#include "entrantsreport.h"

#include "matchreport.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

using json = nlohmann::ordered_json;

// In characters; cells add one more, so a full name still has a blank after it.
constexpr qsizetype NameWidth = 24;

std::vector<std::int32_t> deliveries(const std::vector<GameResult> &games)
{
    // Keeps the order of the games, which the paired comparisons rely on: the same position in two
    // lists is the same game number.
    std::vector<std::int32_t> figures;
    for (const GameResult &game : games)
        figures.push_back(game.delivered);
    return figures;
}

// "2 best", cut and padded to the column.
std::string nameCell(std::size_t number, const Entrant &entrant)
{
    QString name = QStringLiteral("%1 %2").arg(number).arg(entrantName(entrant));
    // A longer name keeps 23 characters and gets the ellipsis as its 24th. Cutting and padding are
    // done on a QString, because in UTF-8 bytes accented letters would count twice.
    if (name.size() > NameWidth)
        name = name.left(NameWidth - 1) + QStringLiteral("…");
    return name.leftJustified(NameWidth + 1).toStdString();
}

// Right-aligned in the column, counted in characters.
std::string heading(const char *text, int width)
{
    // "průměr" has 6 characters but 8 bytes, so padding by bytes would shift the column. A text
    // wider than the column is not cut.
    return QString::fromUtf8(text).rightJustified(width).toStdString();
}

std::string number(double value, int width, int decimals = 2)
{
    const std::string text = czechDecimal(value, decimals);
    // The comparison comes first because the subtraction is unsigned and would wrap for a text
    // wider than the column. Such a text is put out whole.
    return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0,
                       ' ') +
           text;
}

std::string count(std::int64_t value, int width)
{
    char text[32];
    // The cast makes the argument match %lld on platforms where the 64-bit type is a plain long. A
    // 64-bit number takes at most 20 characters, so the buffer suffices for the widths used here.
    std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(value));
    return text;
}

std::string recordCells(const Record &record)
{
    // The widths 7, 8 and 8 must match the headings for wins, ties and losses in both tables that
    // use these cells.
    return count(record.won, 7) + count(record.tied, 8) + count(record.lost, 8);
}

json spreadJson(const Spread &spread)
{
    return {{"mean", spread.mean},
            {"median", spread.median},
            {"deviation", spread.deviation},
            {"min", spread.least},
            {"max", spread.most}};
}

json recordJson(const Record &record)
{
    return {{"won", record.won}, {"tied", record.tied}, {"lost", record.lost}};
}

std::int64_t allMoves(const EntrantsRun &run)
{
    std::int64_t moves = 0;
    for (const EntrantGames &entrant : run.entrants)
        for (const GameResult &game : entrant.games)
            moves += game.moves;
    return moves;
}

} // namespace

// Condenses one entrant's games in a single pass. Each optional part rests on the games that have
// it: with deliveries 40 and 60 where only the first game has an optimum, 50, the mean optimum is
// 50 and the share 40 / 50 = 0.8, while the delivery figures still cover both games.
EntrantFigures entrantFigures(const std::vector<GameResult> &games)
{
    EntrantFigures figures;
    figures.delivered = spreadOf(deliveries(games));
    std::int64_t optimum = 0;
    std::int64_t besideOptimum = 0;
    std::size_t withOptimum = 0;
    std::vector<std::int32_t> mine;
    std::vector<std::int32_t> rivals;
    for (const GameResult &game : games) {
        figures.moves += game.moves;
        // A failed game is counted here and still enters the other figures with what it delivered.
        if (!endedWell(game))
            ++figures.failures;
        if (game.optimum) {
            optimum += *game.optimum;
            besideOptimum += game.delivered;
            ++withOptimum;
        }
        if (game.rivalDelivered) {
            // The two lists grow together, so equal positions belong to one game when recordOf()
            // compares them.
            mine.push_back(game.delivered);
            rivals.push_back(*game.rivalDelivered);
            figures.rivalTotal += *game.rivalDelivered;
        }
    }
    if (withOptimum > 0) {
        figures.optimumMean = static_cast<double>(optimum) / static_cast<double>(withOptimum);
        // Where the optimum is zero there was nothing to miss, so the share is 1 and no division
        // by zero takes place. Mean and share are set together, and readers may test either one.
        figures.optimumShare =
            optimum > 0 ? static_cast<double>(besideOptimum) / static_cast<double>(optimum) : 1.0;
    }
    if (!rivals.empty()) {
        figures.rival = spreadOf(rivals);
        figures.againstRival = recordOf(mine, rivals);
    }
    return figures;
}

std::string entrantsTable(const EntrantsRun &run)
{
    std::string table;
    // Filled in the order of run.entrants, so one index serves both lists in the tables below.
    std::vector<EntrantFigures> figures;
    for (std::size_t i = 0; i < run.entrants.size(); ++i) {
        const EntrantGames &entrant = run.entrants[i];
        table += "Hráč " + std::to_string(i + 1) + ": " +
                 entrantName(entrant.entrant).toStdString() + '\n';
        table += gameLines(entrant.games) + '\n';
        figures.push_back(entrantFigures(entrant.games));
    }
    // Taken from the first entrant; the line speaks for all of them on the condition that they
    // played equally many games.
    const std::size_t games = run.entrants.empty() ? 0 : run.entrants.front().games.size();
    table += "Her na hráče: " + std::to_string(games);
    if (run.firstSeed)
        table += ", semínka od " + std::to_string(*run.firstSeed);
    table += '\n';
    // The rows below repeat these widths. The last column of 10 is made of a number in 8 and the
    // two characters " %".
    table += QStringLiteral("hráč").leftJustified(NameWidth + 1).toStdString() +
             heading("průměr", 7) + heading("medián", 9) + heading("odchylka", 10) +
             heading("nejméně", 9) + heading("nejvíce", 9) + heading("tahy", 9) +
             heading("chyby", 7) + heading("z optima", 10) + '\n';
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const EntrantFigures &f = figures[i];
        table += nameCell(i + 1, run.entrants[i].entrant) + number(f.delivered.mean, 7) +
                 number(f.delivered.median, 9) + number(f.delivered.deviation, 10) +
                 count(f.delivered.least, 9) + count(f.delivered.most, 9) + count(f.moves, 9) +
                 count(f.failures, 7);
        // A share of 0.8 is shown as 80 percent; without any known optimum the cell is left out,
        // which does no harm at the end of a row.
        if (f.optimumShare)
            table += number(100 * *f.optimumShare, 8) + " %";
        table += '\n';
    }
    if (run.entrants.size() > 1) {
        table += QStringLiteral("dvojice").leftJustified(7).toStdString() + heading("rozdíl", 9) +
                 "  " + QStringLiteral("95% interval").leftJustified(22).toStdString() +
                 heading("výhry", 7) + heading("remízy", 8) + heading("prohry", 8) + '\n';
        // Takes each pair once, the lower number first: three entrants give 1 − 2, 1 − 3 and 2 −
        // 3.
        for (std::size_t i = 0; i < run.entrants.size(); ++i)
            for (std::size_t j = i + 1; j < run.entrants.size(); ++j) {
                const PairedComparison pair = comparePaired(deliveries(run.entrants[i].games),
                                                            deliveries(run.entrants[j].games));
                char label[64];
                // The minus sign takes three bytes in UTF-8, so the label is padded as a QString
                // below and not by a width in the format.
                std::snprintf(label, sizeof label, "%zu − %zu", i + 1, j + 1);
                std::string interval = pair.interval
                                           ? czechDecimal(pair.interval->first, 2) + " až " +
                                                 czechDecimal(pair.interval->second, 2)
                                           : std::string("—");
                const QString padded = QString::fromStdString(interval).leftJustified(22);
                table += QString::fromUtf8(label).leftJustified(7).toStdString() +
                         number(pair.meanDifference, 9) + "  " + padded.toStdString() +
                         recordCells(pair.record) + '\n';
            }
    }
    // The section appears when at least one entrant met a rival. Entrants without one are skipped,
    // but the rest keep their numbers from the first table.
    if (std::any_of(figures.begin(), figures.end(), [](const auto &f) { return f.rival; })) {
        table += QStringLiteral("proti soupeři").leftJustified(NameWidth + 1).toStdString() +
                 heading("soupeř: průměr", 16) + heading("nejméně", 9) + heading("nejvíce", 9) +
                 heading("celkem", 9) + heading("výhry", 7) + heading("remízy", 8) +
                 heading("prohry", 8) + '\n';
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const EntrantFigures &f = figures[i];
            if (!f.rival)
                continue;
            table += nameCell(i + 1, run.entrants[i].entrant) + number(f.rival->mean, 16) +
                     count(f.rival->least, 9) + count(f.rival->most, 9) + count(f.rivalTotal, 9) +
                     recordCells(f.againstRival) + '\n';
        }
    }
    const std::int64_t moves = allMoves(run);
    // A run with no measured time shows a speed of 0 instead of dividing by it.
    table += "Tahů: " + std::to_string(moves) + " za " + czechDecimal(run.seconds, 3) + " s, " +
             czechDecimal(run.seconds > 0 ? static_cast<double>(moves) / run.seconds : 0, 0) +
             " tahů za sekundu\n";
    return table;
}

nlohmann::ordered_json entrantsJson(const EntrantsRun &run)
{
    // Made an array explicitly, because a default json value is null and a run without entrants
    // should still give an empty list.
    json entrants = json::array();
    for (std::size_t i = 0; i < run.entrants.size(); ++i) {
        const EntrantGames &entrant = run.entrants[i];
        json games = json::array();
        for (std::size_t g = 0; g < entrant.games.size(); ++g) {
            json line = gameJson(g + 1, entrant.games[g]);
            const auto &rival = entrant.games[g].rivalDelivered;
            // The key is present in every game, with null where there was no rival, so a reader
            // need not test for its absence.
            line["rival"] = rival ? json(*rival) : json(nullptr);
            games.push_back(line);
        }
        const EntrantFigures f = entrantFigures(entrant.games);
        // Testing optimumMean is enough before reading optimumShare too, as entrantFigures() sets
        // both or neither. In the same way againstRival is read only when rival is set.
        json summary = {
            {"games", entrant.games.size()},
            {"delivered", spreadJson(f.delivered)},
            {"optimum", f.optimumMean ? json{{"mean", *f.optimumMean}, {"share", *f.optimumShare}}
                                      : json(nullptr)},
            {"moves", f.moves},
            {"failures", f.failures},
            {"rival", f.rival ? json{{"delivered", spreadJson(*f.rival)},
                                     {"total", f.rivalTotal},
                                     {"against", recordJson(f.againstRival)}}
                              : json(nullptr)},
        };
        // Exactly one of "strategy" and "bot" is not null, depending on who played.
        entrants.push_back(
            {{"entrant", i + 1},
             {"strategy", entrant.entrant.strategy ? json(strategyName(*entrant.entrant.strategy))
                                                   : json(nullptr)},
             {"bot", entrant.entrant.strategy ? json(nullptr)
                                              : json(entrant.entrant.botText.toStdString())},
             {"games", games},
             {"summary", summary}});
    }
    json pairs = json::array();
    for (std::size_t i = 0; i < run.entrants.size(); ++i)
        for (std::size_t j = i + 1; j < run.entrants.size(); ++j) {
            // The same call on the same lists as in entrantsTable(), so the pairs agree with the
            // printed ones, here without rounding to two decimals.
            const PairedComparison pair =
                comparePaired(deliveries(run.entrants[i].games), deliveries(run.entrants[j].games));
            pairs.push_back({{"first", i + 1},
                             {"second", j + 1},
                             {"meanDifference", pair.meanDifference},
                             {"interval", pair.interval ? json::array({pair.interval->first,
                                                                       pair.interval->second})
                                                        : json(nullptr)},
                             {"record", recordJson(pair.record)}});
        }
    const std::int64_t moves = allMoves(run);
    return {
        {"entrants", entrants},
        {"pairs", pairs},
        {"summary",
         {{"gamesPerEntrant", run.entrants.empty() ? 0 : run.entrants.front().games.size()},
          {"firstSeed", run.firstSeed ? json(*run.firstSeed) : json(nullptr)},
          {"moves", moves},
          {"seconds", run.seconds},
          {"movesPerSecond", run.seconds > 0 ? static_cast<double>(moves) / run.seconds : 0.0}}}};
}
