/*
 * Starts the server program as a child process, learns its port from the first line it prints and
 * ends it again. The constructor spawns the child with its output led into a pipe and waits for
 * that line; when it returns, the port is positive. stop() undoes this and serves both the
 * destructor and a constructor that gives up after the spawn.
 */
#include "localserver.h"

#include "base/failure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

extern char **environ;

namespace {

constexpr int StartTimeoutMs = 10000;

std::string serverPath()
{
    std::vector<char> path(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
    if (length <= 0)
        throw Failure(QStringLiteral("Nelze zjistit, kde leží poklady-match."));
    std::string self(path.data(), static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "poklady-server";
}

// The first line, which names the address; empty when it does not come in time.
std::string readFirstLine(int fd)
{
    std::string text;
    // One deadline covers all reads, so a line that arrives in pieces does not extend the wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

LocalServer::LocalServer(const LocalServerSettings &settings, const server::GameRules &rules)
{
    const std::string path = serverPath();
    std::vector<std::string> arguments{path, "--port", "0", "--quiet"};
    if (settings.seed)
        arguments.insert(arguments.end(), {"--seed", std::to_string(*settings.seed)});
    if (settings.rival)
        arguments.push_back("--rival");
    if (settings.treasures)
        arguments.insert(arguments.end(), {"--treasures", std::to_string(*settings.treasures)});
    if (settings.moves)
        arguments.insert(arguments.end(), {"--moves", std::to_string(*settings.moves)});
    for (std::string &argument : server::ruleArguments(rules))
        arguments.push_back(std::move(argument));
    // These pointers lead into the strings of arguments, which must not change until the spawn is
    // done.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both ends out of other children; the copy made by adddup2 stays open in
    // the server.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw Failure(QStringLiteral("Nelze spustit poklady-server: nelze vytvořit rouru."));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The server starts with no signal blocked, whatever this thread blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    // stopChildrenOnSignals blocks SIGTERM and a child inherits the mask, so without this stop()
    // could wait for a server that never gets its signal.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    m_child.emplace(ChildKind::server, [&] {
        pid_t pid = -1;
        return posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ) == 0
                   ? pid
                   : -1;
    });
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With the parent's write end closed, a server that dies early gives end of file at once
    // instead of using up the timeout.
    close(fds[1]);
    if (m_child->pid() <= 0) {
        m_child.reset();
        close(fds[0]);
        throw Failure(QStringLiteral("Nelze spustit %1.").arg(QString::fromStdString(path)));
    }
    const std::string address = readFirstLine(fds[0]);
    close(fds[0]);
    const std::size_t colon = address.rfind(':');
    // A line ending in ":40123" gives 40123; with no colon the port stays 0 and counts as a failed
    // start.
    if (colon != std::string::npos)
        m_port = std::atoi(address.c_str() + colon + 1);
    if (m_port <= 0) {
        // A throwing constructor runs no destructor, so the child is ended here.
        stop();
        throw Failure(QStringLiteral("Místní poklady-server neoznámil svou adresu."));
    }
}

LocalServer::~LocalServer()
{
    stop();
}

void LocalServer::stop()
{
    if (!m_child)
        return;
    const pid_t pid = m_child->pid();
    kill(pid, SIGTERM);
    // Released before waitpid, while the unreaped pid cannot yet belong to another process.
    m_child->release();
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_child.reset();
}
