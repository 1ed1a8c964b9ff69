#include "logwriter.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Blocks until every byte is written or the output fails, such as a pipe without a reader.
void writeOut(const std::string &text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data() + offset, text.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        offset += static_cast<std::size_t>(written);
    }
}

} // namespace

LogWriter::LogWriter() : m_thread([this] { run(); }) {}

LogWriter::~LogWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_waiting.notify_one();
    m_thread.join();
}

void LogWriter::write(std::string line)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_lines.size() >= Capacity) {
            ++m_dropped;
            return;
        }
        if (m_dropped > 0) {
            m_lines.push_back("Vynecháno řádků: " + std::to_string(m_dropped));
            m_dropped = 0;
        }
        m_lines.push_back(std::move(line));
    }
    m_waiting.notify_one();
}

void LogWriter::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_waiting.wait(lock, [this] { return m_stop || !m_lines.empty(); });
        if (m_lines.empty())
            return;
        std::string text;
        for (const std::string &line : m_lines)
            text += line + '\n';
        m_lines.clear();
        lock.unlock();
        writeOut(text);
        lock.lock();
    }
}
