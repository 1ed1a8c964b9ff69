#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program the test starts; it is stopped, if still running, when the object goes.
class ChildProcess
{
public:
    // keepFd stays open in the child, for a program that reports through it; the child's
    // standard output goes to outputFd when one is given, else nowhere.
    ChildProcess(const std::vector<std::string> &arguments,
                 const std::string &workingDirectory = {}, int keepFd = -1, int outputFd = -1);
    ~ChildProcess();

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The exit code, or nothing when the program still runs after the timeout or was killed.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    bool running();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Runs a program to its end and gives what it printed; nothing when it failed.
std::optional<std::string> outputOf(const std::vector<std::string> &arguments);
