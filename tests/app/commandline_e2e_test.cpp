#include "support/programrun.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Refused command lines end before any window: with no display to open one on, the program
// still answers with its reason, the usage and exit code 2.
TEST(PokladyCommandLine, RefusesBadOptionsWithoutOpeningAWindow)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const struct
    {
        QStringList arguments;
        const char *reason;
    } cases[] = {
        {{QStringLiteral("--autopilot"), QStringLiteral("greedy")},
         "Autopilot může být jen best, ne „greedy“."},
        {{QStringLiteral("--autopilot=")}, "Autopilot může být jen best, ne „“."},
        {{QStringLiteral("--autopilot=best"), QStringLiteral("--autopilot")},
         "Volbě --autopilot chybí hodnota."},
        {{QStringLiteral("--rychle")}, "Neznámá volba: --rychle"},
        {{QStringLiteral("best")}, "Nečekaný argument: best"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const ProgramRun run = runProgram(QStringLiteral(POKLADY_BINARY), row.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(QString::fromUtf8(run.err),
                  QString::fromUtf8(row.reason) +
                      QStringLiteral("\nPoužití: poklady [--autopilot best]\n"));
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
