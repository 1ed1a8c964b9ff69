#include "window/boardpicture.h"
#include "window/tf_main.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// The most a board can ask for: a treasure with a number in every cell but the home.
QString fullBoardReply()
{
    QStringList lines{QStringLiteral("12"), QStringLiteral("87")};
    for (int y = 0; y < BoardSize; ++y)
        lines << (y == 0 ? QStringLiteral("+ -9 1 2 3 4 5 6 7 8")
                         : QStringLiteral("99-9 1 2 3 4 5 6 7 8"));
    lines << QStringLiteral("3 4 7 11") << QStringLiteral("9 8 1 2");
    return lines.join(QStringLiteral("\r\n"));
}

void BM_BoardPicture(benchmark::State &state)
{
    TGameState game;
    for (int x = 0; x < BoardSize; ++x) {
        for (int y = 0; y < BoardSize; ++y)
            game.Board[x][y] = {TCellKind::ckTreasure, x * 10 - y};
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(boardPicture(game));
}
BENCHMARK(BM_BoardPicture);

// Painting the picture and presenting it in the shown window, as after every normal reply.
void BM_DrawBoard(benchmark::State &state)
{
    TF_Main window([]() -> std::unique_ptr<HttpTransport> { throw std::logic_error("no network"); },
                   [](QWidget *, const MessageBoxContent &) {});
    window.show();
    window.ProcessReply(fullBoardReply());
    for (auto _ : state)
        window.DrawBoard();
}
BENCHMARK(BM_DrawBoard);

} // namespace
