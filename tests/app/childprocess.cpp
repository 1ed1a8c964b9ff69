/*
 * Starts programs with fork and exec, either watched through a ChildProcess or run to the end by
 * outputOf. ChildProcess polls with waitpid and keeps the collected status in m_status, on which
 * running, waitForExit and the destructor all rely.
 */
#include "childprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

// Prepared before fork(): the child may only call what is safe after it.
std::vector<char *> argumentPointers(const std::vector<std::string> &arguments)
{
    // The pointers lead into the caller's strings, which must stay alive and unchanged until exec;
    // the closing null is where execvp stops reading.
    std::vector<char *> pointers;
    for (const std::string &argument : arguments)
        pointers.push_back(const_cast<char *>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &arguments,
                           const std::string &workingDirectory, int keepFd, int outputFd)
{
    const std::vector<char *> argv = argumentPointers(arguments);
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // Failures in the child show up as exit codes, 126 for the directory and 127 for the
        // program. _exit skips the exit handlers and stdio buffers copied from the parent.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(outputFd >= 0 ? outputFd : devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // Clears close-on-exec, which would otherwise close the descriptor at execvp.
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    if (!running())
        return;
    kill(m_pid, SIGTERM);
    // An empty result can also mean that SIGTERM ended the child, so running() decides whether
    // SIGKILL is needed.
    if (!waitForExit(std::chrono::seconds(5)) && running()) {
        kill(m_pid, SIGKILL);
        waitForExit(std::chrono::seconds(5));
    }
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_status && WIFEXITED(*m_status))
        return WEXITSTATUS(*m_status);
    return std::nullopt;
}

bool ChildProcess::running()
{
    // A collected child must not be waited for or signalled again, because its process number may
    // be reused.
    if (m_status)
        return false;
    int status = 0;
    const pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid || result < 0) {
        m_status = status;
        return false;
    }
    return true;
}

std::optional<std::string> outputOf(const std::vector<std::string> &arguments)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const std::vector<char *> argv = argumentPointers(arguments);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDERR_FILENO);
        close(pipeFds[0]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent holds a write end, read would never report the end of the output.
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}
