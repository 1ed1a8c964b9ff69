/*
 * Draws finished games over the same line of standard error, leaving standard output to the
 * report.
 */
#include "progressbar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t Width = 40;

} // namespace

ProgressBar::ProgressBar(std::size_t total) : m_total(total), m_shown(isatty(STDERR_FILENO) == 1)
{
    if (m_shown)
        draw();
}

ProgressBar::~ProgressBar()
{
    // The bar leaves no line behind.
    if (m_shown)
        std::fputs("\r\x1b[K", stderr);
}

void ProgressBar::advance()
{
    // Guards the count and the drawing together, so lines from two threads cannot mix.
    const std::lock_guard lock(m_mutex);
    ++m_done;
    if (m_shown)
        draw();
}

void ProgressBar::draw() const
{
    // 3 of 10 fills 12 of 40; a zero total shows full instead of dividing by zero.
    const std::size_t filled = m_total > 0 ? m_done * Width / m_total : Width;
    const std::string bar = std::string(filled, '#') + std::string(Width - filled, '-');
    std::fprintf(stderr, "\r[%s] %zu/%zu her", bar.c_str(), m_done, m_total);
    std::fflush(stderr);
}
