#pragma once

#include "livechildren.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct BotLaunch
{
    QStringList arguments; // the program first; without "/" it is looked up in PATH
    QString workingDir;
    QString stderrFile; // empty: the bot writes to this program's standard error
    std::vector<std::pair<QString, QString>> environment; // added to this program's own
};

// Why no line came.
enum class BotSilence { timedOut, outputClosed, lineTooLong };

// A bot's process in a process group of its own, with pipes to its standard input and
// output. Its standard error goes to a file, at most StderrLimit bytes of it, or stays ours.
// Nothing it writes grows this program's memory beyond a line. Destroying the object stops
// the whole group. SIGPIPE must be ignored while it runs.
class BotProcess
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t LineLimit = 256;
    static constexpr std::int64_t StderrLimit = 1 << 20;

    // Throws Failure when the program does not start.
    explicit BotProcess(const BotLaunch &launch);
    ~BotProcess();

    BotProcess(const BotProcess &) = delete;
    BotProcess &operator=(const BotProcess &) = delete;

    // Whether the bot took all the bytes by the deadline; false when it is gone or too slow,
    // which closed() then tells apart.
    bool send(std::string_view bytes, Clock::time_point deadline);
    // The next line without its line break.
    std::optional<std::string> receiveLine(Clock::time_point deadline, BotSilence &silence);
    bool inputClosed() const { return m_inputClosed; }

    // How the bot ended, waiting up to a second for it: "skončil s kódem 3", or empty while it
    // runs on.
    QString exitDescription();

    // Closes the bot's input and gives it grace to end, then stops its whole group.
    void finish(std::chrono::milliseconds grace);

private:
    bool waitForExit(Clock::time_point deadline);
    // Moves what the bot wrote to standard error into its file.
    void drainErrors();
    void stopGroup(std::chrono::milliseconds grace);

    std::optional<LiveChild> m_child;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    int m_errFile = -1;
    std::int64_t m_errWritten = 0;
    std::string m_pending;
    bool m_inputClosed = false;
    bool m_exited = false;
};
