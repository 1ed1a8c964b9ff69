#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

// The processes this run started and has not yet reaped, so that Ctrl+C stops them all:
// local servers by SIGTERM, bots with every process of their group, by SIGTERM and then
// SIGKILL.
enum class ChildKind { server, botGroup };

class LiveChild
{
public:
    // Runs spawn under the table's lock, so that a child started just before Ctrl+C is never
    // missed; spawn gives the new pid, or -1 when nothing started.
    LiveChild(ChildKind kind, const std::function<pid_t()> &spawn);
    ~LiveChild();

    LiveChild(const LiveChild &) = delete;
    LiveChild &operator=(const LiveChild &) = delete;

    pid_t pid() const { return m_pid; }
    // Takes the child off the table; call it before reaping, so that Ctrl+C never signals a
    // reused pid.
    void release();

private:
    pid_t m_pid = -1;
    std::size_t m_slot;
};

// SIGINT, SIGTERM and SIGHUP then stop every live child before the program ends by the signal.
// Call it before any other thread starts.
void stopChildrenOnSignals();
