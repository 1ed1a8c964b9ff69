// A Python bot beside the built-in greedy: 100 games with --jobs 8 each, through poklady-match
// on its local servers, and the interpreter's own start-up, which every game of the bot pays
// once: 100 "python3 -c pass", 8 at a time, as the jobs start them. Both runs play the same
// boards, so the difference is the bot's cost.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Games = 100;
constexpr int Jobs = 8;
constexpr int Rounds = 3;

// Seconds that the program took, or -1 when it failed.
double timed(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Seconds for Games interpreters that do nothing, Jobs at a time.
double startUps()
{
    QElapsedTimer clock;
    clock.start();
    for (int started = 0; started < Games; started += Jobs) {
        std::vector<QProcess> processes(static_cast<std::size_t>(std::min(Jobs, Games - started)));
        for (QProcess &process : processes)
            process.start(QStringLiteral("python3"),
                          {QStringLiteral("-c"), QStringLiteral("pass")});
        for (QProcess &process : processes)
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                return -1;
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

} // namespace

int main()
{
    const QString match = QStringLiteral(POKLADY_MATCH);
    const QStringList run{QStringLiteral("--local"), QStringLiteral("--seed"),
                          QStringLiteral("1"),       QStringLiteral("--games"),
                          QString::number(Games),    QStringLiteral("--jobs"),
                          QString::number(Jobs)};
    const QStringList greedy =
        run + QStringList{QStringLiteral("--strategy"), QStringLiteral("greedy")};
    const QStringList bot =
        run + QStringList{QStringLiteral("--bot"),
                          QStringLiteral("python3 " POKLADY_EXAMPLES "/greedy.py")};
    std::vector<double> greedyTimes;
    std::vector<double> botTimes;
    std::vector<double> startTimes;
    for (int round = 0; round < Rounds; ++round) {
        greedyTimes.push_back(timed(match, greedy));
        botTimes.push_back(timed(match, bot));
        startTimes.push_back(startUps());
    }
    if (std::min({*std::min_element(greedyTimes.begin(), greedyTimes.end()),
                  *std::min_element(botTimes.begin(), botTimes.end()),
                  *std::min_element(startTimes.begin(), startTimes.end())}) < 0) {
        std::fprintf(stderr, "A run failed.\n");
        return 1;
    }
    const double greedySeconds = median(greedyTimes);
    const double botSeconds = median(botTimes);
    const double startSeconds = median(startTimes);
    const double expected = greedySeconds + startSeconds;
    std::printf("%d games, --jobs %d, medians of %d runs\n", Games, Jobs, Rounds);
    std::printf("built-in greedy:                      %7.3f s\n", greedySeconds);
    std::printf("Python bot (greedy.py):               %7.3f s\n", botSeconds);
    std::printf("%d python3 -c pass, %d at a time:     %7.3f s\n", Games, Jobs, startSeconds);
    std::printf("greedy + those start-ups:             %7.3f s; the bot at %.2fx of that\n",
                expected, botSeconds / expected);
    return 0;
}
