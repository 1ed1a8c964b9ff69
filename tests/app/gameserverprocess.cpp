/*
 * Starts a server whose output goes into a pipe and turns the bytes into lines: readOutput()
 * appends to m_pending and takeLine() cuts whole lines off its front, so a line split between two
 * reads waits for its end. The constructor uses up the first line for the port, and requests()
 * collects the later ones.
 */
#include "gameserverprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);

int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Never negative, since poll() would then wait without limit: 5 ms past the deadline gives 0.
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

} // namespace

GameServerProcess::GameServerProcess(const std::vector<std::string> &options)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    m_output = fds[0];
    // Port 0 lets the system choose a free port, so the real one has to be read back.
    std::vector<std::string> arguments{POKLADY_SERVER, "--port", "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    m_process = std::make_unique<ChildProcess>(arguments, std::string(), -1, fds[1]);
    // With this copy of the write end open, a server that dies early would give no end of file,
    // and the loop below would wait out its 20 seconds.
    close(fds[1]);
    // The first line is the address it listens on, such as http://127.0.0.1:43121.
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    std::string address;
    while (!takeLine(address))
        if (!readOutput(millisecondsUntil(deadline)))
            throw std::runtime_error("poklady-server did not name its address");
    m_port = std::stoi(address.substr(address.rfind(':') + 1));
}

GameServerProcess::~GameServerProcess()
{
    m_process.reset();
    close(m_output);
}

std::vector<std::string> GameServerProcess::requests(std::size_t count,
                                                     std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Waits while too few have come, then takes what has come meanwhile without waiting.
    do {
        for (std::string line; takeLine(line);)
            m_requests.push_back(line);
    } while (readOutput(m_requests.size() < count ? millisecondsUntil(deadline) : 0));
    // Holds all requests since the start, not just new ones, and fewer than count after a timeout.
    return m_requests;
}

bool GameServerProcess::readOutput(int timeoutMs)
{
    pollfd waiting{m_output, POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(m_output, buffer, sizeof buffer);
    // Zero is end of file: the write end is closed.
    if (n <= 0)
        return false;
    m_pending.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool GameServerProcess::takeLine(std::string &line)
{
    const std::size_t end = m_pending.find('\n');
    if (end == std::string::npos)
        return false;
    line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    return true;
}
