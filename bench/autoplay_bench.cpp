// Automatic play against poklady-server on loopback, in moves per second, beside its ceiling:
// one move per reply plus the 50 ms step timer, the reply time measured in the same run by
// moves sent straight from the window. A game is played until the chain stops.
#include "dialog/tf_options.h"
#include "transport/curltransport.h"
#include "window/tf_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Timeout = 10000; // ms
constexpr int ReplySamples = 200;
constexpr double StepInterval = 50.0; // ms

// Notes when each reply has come.
class TimedTransport : public HttpTransport
{
public:
    // The vector is shared by every transport the window's factory makes, and it must outlive
    // them.
    explicit TimedTransport(std::vector<Clock::time_point> &arrivals) : m_arrivals(arrivals) {}

    HttpBody get(const QString &url) override
    {
        // The time is taken once the body is there; a request that throws leaves no entry.
        HttpBody body = m_transport.get(url);
        m_arrivals.push_back(Clock::now());
        return body;
    }

private:
    CurlTransport m_transport;
    std::vector<Clock::time_point> &m_arrivals;
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A neighbour of the player that a move reaches.
TMove openMove(const TGameState &state)
{
    // The first open direction in this order wins. A rival on the cell is not looked at.
    for (const TMove move : {TMove::doleva, TMove::doprava, TMove::dolu, TMove::nahoru}) {
        const TPoint next = movedBy(state.PlayerPos, move);
        if (isOnBoard(next) && cellAt(state.Board, next).Kind != TCellKind::ckWall)
            return move;
    }
    throw std::runtime_error("the player is walled in");
}

TMove opposite(TMove move)
{
    switch (move) {
    case TMove::doleva:
        return TMove::doprava;
    case TMove::doprava:
        return TMove::doleva;
    case TMove::dolu:
        return TMove::nahoru;
    case TMove::nahoru:
        return TMove::dolu;
    }
    // Reached only by a value outside the enumeration; each named direction returns above.
    return move;
}

int run()
{
    // Declared first, so it is destroyed last; if something below throws, the destructor of
    // QProcess kills the server.
    QProcess server;
    server.start(QStringLiteral(POKLADY_SERVER),
                 {u"--port"_s, u"0"_s, u"--quiet"_s, u"--seed"_s, u"5"_s, u"--moves"_s, u"100000"_s,
                  u"--treasures"_s, u"20"_s});
    if (!server.waitForStarted(Timeout) || !server.waitForReadyRead(Timeout))
        throw std::runtime_error("poklady-server did not start");
    // The server's first line ends with its port, and the text after the last colon goes into the
    // settings: a line ending in ":4711" gives "port=4711".
    const QByteArray address = server.readLine().trimmed();
    QTemporaryDir directory;
    QFile settings(directory.filePath(u"config.ini"_s));
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("no settings file");
    settings.write("[connection]\nhostname=127.0.0.1\nport=" +
                   address.mid(address.lastIndexOf(':') + 1) + "\n");
    // Closing flushes the text to disk before LoadSettings opens the file by name.
    settings.close();

    std::vector<Clock::time_point> arrivals;
    QString lastBox = u"none"_s;
    // The box function only keeps the text, so no modal box can halt the unattended run; the last
    // text is printed at the end.
    TF_Main window([&] { return std::make_unique<TimedTransport>(arrivals); },
                   [&](QWidget *, const MessageBoxContent &content) { lastBox = content.text; });
    TF_Options options(&window);
    window.setOptions(&options);
    options.LoadSettings(settings.fileName());
    window.show();
    QAction *newGame = window.findChild<QAction *>(u"MI_NewGame"_s);

    // The reply time: back and forth between two cells, straight from the window.
    newGame->trigger();
    TMove move = openMove(window.gameState());
    std::vector<double> replies;
    for (int i = 0; i < ReplySamples; ++i) {
        const Clock::time_point sent = Clock::now();
        // The measured time spans the whole call, so it includes whatever the window does there
        // besides the transfer.
        window.SendMove(move);
        replies.push_back(milliseconds(Clock::now() - sent));
        // Going back leads to the cell just left, so one open neighbour is enough for all the
        // samples.
        move = opposite(move);
    }
    // Sorted for the report below, which takes the middle element as the median and the last as
    // the slowest.
    std::sort(replies.begin(), replies.end());
    const double meanReply = [&] {
        double sum = 0;
        for (const double reply : replies)
            sum += reply;
        return sum / static_cast<double>(replies.size());
    }();

    // A new game played by the chain until it stops: the timer is idle between handlers.
    window.findChild<QCheckBox *>(u"CHB_AutoUI"_s)->setChecked(true);
    // Drops the arrivals of the samples, so that the first entry is the reply to the new game.
    arrivals.clear();
    newGame->trigger();
    QEventLoop loop;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    // Runs on the same thread as the window's handlers, so it sees T_UI only between them. An
    // inactive timer there means that the chain has stopped, not that a step is in progress.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window.T_UI->isActive())
            loop.quit();
    });
    watch.start(1);
    loop.exec();

    // The first arrival answers the new game and not a move: 101 arrivals are 100 moves, and the
    // span from first to last covers just those.
    const auto moves = static_cast<double>(arrivals.size() - 1);
    const double played = milliseconds(arrivals.back() - arrivals.front());
    const double rate = moves * 1000.0 / played;
    // With a mean reply of 0.5 ms this is 1000 / 50.5, about 19.8 moves per second.
    const double ceiling = 1000.0 / (StepInterval + meanReply);
    std::printf("reply time: mean %.3f ms, median %.3f ms, slowest %.3f ms (%d moves)\n", meanReply,
                replies[replies.size() / 2], replies.back(), ReplySamples);
    std::printf("automatic play: %.0f moves in %.0f ms, %.2f moves/s\n", moves, played, rate);
    std::printf("ceiling (50 ms + mean reply): %.2f moves/s; reached %.1f %%\n", ceiling,
                100.0 * rate / ceiling);
    std::printf("last box: %s\n", qPrintable(lastBox));
    server.terminate();
    server.waitForFinished(Timeout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must happen before QApplication is built, which picks its platform then. A platform the
    // caller has set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        return run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "autoplay_bench: %s\n", error.what());
    }
    return 1;
}
