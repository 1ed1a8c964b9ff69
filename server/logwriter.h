#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Writes lines to standard output on a thread of its own, so that an output that nobody reads
// never holds up the caller: once Capacity bytes of lines wait, further lines are dropped,
// and the next line that fits is preceded by "Vynecháno řádků: N". The lines being written
// take as much again at most.
class LogWriter
{
public:
    static constexpr std::size_t Capacity = 1024 * 1024;

    LogWriter();
    ~LogWriter();

    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // line has no line break.
    void write(std::string line);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_waiting;
    std::deque<std::string> m_lines;
    std::size_t m_bytes = 0; // that m_lines take, as counted by cost()
    unsigned long m_dropped = 0;
    bool m_stop = false;
    std::thread m_thread;
};
