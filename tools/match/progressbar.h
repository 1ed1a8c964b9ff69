#pragma once

#include <cstddef>
#include <mutex>

// A bar of finished games on standard error, redrawn in place; silent when standard error is
// not a terminal. Safe to advance from several threads.
class ProgressBar
{
public:
    explicit ProgressBar(std::size_t total);
    ~ProgressBar();

    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void advance();

private:
    void draw() const;

    std::size_t m_total;
    std::size_t m_done = 0;
    bool m_shown;
    std::mutex m_mutex;
};
