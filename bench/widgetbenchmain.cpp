#include <QApplication>

#include <benchmark/benchmark.h>

// The main of the benchmarks that build windows: a QApplication, offscreen unless a platform
// is named.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
