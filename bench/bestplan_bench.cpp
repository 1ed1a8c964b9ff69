// How long Button1Click blocks the window: the best-plan search on boards of 20 treasures with
// 100 moves left, each board put in place by a reply as the server writes it.
#include "support/randomboards.h"
#include "window/tf_main.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int Boards = 8;

// The case's board as reply rows: values 1 to 30 fit the two characters of a cell.
QString replyOf(const PlanCase &planCase)
{
    QStringList lines{QStringLiteral("1"), QString::number(planCase.movesLeft)};
    for (int y = 0; y < BoardSize; ++y) {
        QString row;
        for (int x = 0; x < BoardSize; ++x) {
            const TCell &cell = planCase.board[x][y];
            if (TPoint{x, y} == planCase.homePos)
                row += QStringLiteral("++");
            else if (cell.Kind == TCellKind::ckWall)
                row += QStringLiteral("XX");
            else if (cell.Kind == TCellKind::ckTreasure)
                row += QString::number(cell.Value).rightJustified(2, u' ');
            else
                row += QStringLiteral("..");
        }
        lines << row;
    }
    lines << QStringLiteral("%1 %2 0 0").arg(planCase.homePos.X + 1).arg(planCase.homePos.Y + 1);
    return lines.join(QStringLiteral("\n"));
}

void BM_Button1Click(benchmark::State &state)
{
    BoardRecipe recipe;
    recipe.minTreasures = recipe.maxTreasures = 20;
    recipe.minValue = 1;
    recipe.maxValue = 30;
    recipe.maxWallPercent = 20;
    recipe.minMovesLeft = recipe.maxMovesLeft = 100;
    recipe.oddHomes = false;
    const PlanCase planCase = randomPlanCase(static_cast<std::uint64_t>(state.range(0)), recipe);
    TF_Main window([]() -> std::unique_ptr<HttpTransport> { throw std::logic_error("no network"); },
                   [](QWidget *, const MessageBoxContent &) {});
    window.ProcessReply(replyOf(planCase));
    for (auto _ : state)
        window.Button1Click();
    state.counters["targets"] = static_cast<double>(window.Plan->size());
    state.counters["value"] = window.PlanValue;
}
BENCHMARK(BM_Button1Click)->DenseRange(1, Boards)->Unit(benchmark::kMillisecond);

} // namespace
