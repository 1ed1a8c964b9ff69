/*
 * Times applyReply() on a well-formed reply, on random junk and on text with an unclosed quote.
 * Each benchmark builds its text once, outside the timed loop, and applies it to a fresh
 * TGameState in every iteration, so no state carries over. The two hostile inputs run over growing
 * sizes, from which the library fits the complexity.
 */
#include "game/replyreader.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QString typicalReply()
{
    QStringList lines{QStringLiteral("12"), QStringLiteral("87")};
    lines << QStringLiteral("+ . X  5. . . . . 30");
    for (int y = 1; y < 9; ++y)
        lines << QStringLiteral(". X . 12. . X . 7 . ");
    lines << QStringLiteral(". . . . . . . . . -1");
    lines << QStringLiteral("3 4 7 11") << QStringLiteral("9 8 1 2");
    return lines.join(QStringLiteral("\r\n"));
}

// Line breaks, quotes, digits, blanks and letters in random order.
QString junkReply(qsizetype size)
{
    // The line break is listed twice, so it is drawn more often. The array ends with a null
    // character, which the size minus 1 below keeps out of the draw.
    static const char16_t alphabet[] = u"\r\n\r\n'\"  0123456789+-.X$xAbc\u010D";
    // The fixed seed gives the same text for the same size in every run.
    QRandomGenerator random(42);
    QString text(size, Qt::Uninitialized);
    for (QChar &c : text)
        c = QChar(alphabet[random.bounded(static_cast<int>(std::size(alphabet) - 1))]);
    return text;
}

void typical(benchmark::State &state)
{
    const QString reply = typicalReply();
    for (auto _ : state) {
        TGameState game;
        benchmark::DoNotOptimize(applyReply(game, reply));
    }
}
BENCHMARK(typical);

// The cost must grow linearly with the reply's size; the fitted complexity says so.
void junk(benchmark::State &state)
{
    const QString reply = junkReply(state.range(0));
    for (auto _ : state) {
        TGameState game;
        benchmark::DoNotOptimize(applyReply(game, reply));
    }
    state.SetComplexityN(state.range(0));
    // Each UTF-16 character is two bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
// Sizes go from 1024 to 1048576 characters in steps of 4, six in all.
BENCHMARK(junk)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// Unmatched quotes make one line of the rest of the text; still linear.
void unmatchedQuotes(benchmark::State &state)
{
    // The quote never closes, and every character after it is a line break.
    const QString reply = QStringLiteral("Chyba '") + QString(state.range(0), u'\n');
    for (auto _ : state) {
        TGameState game;
        benchmark::DoNotOptimize(applyReply(game, reply));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(unmatchedQuotes)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
