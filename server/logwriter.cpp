#include "logwriter.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

namespace {

// What a waiting line takes of the capacity: its bytes and its string's own.
std::size_t cost(const std::string &line)
{
    return line.size() + sizeof(std::string);
}

// Writes each line and a line feed, gathered a batch a call; blocks until every byte is
// written or the output fails, such as a pipe without a reader.
void writeOut(const std::deque<std::string> &lines)
{
    static const char LineFeed = '\n';
    std::vector<iovec> pieces;
    pieces.reserve(2 * lines.size());
    for (const std::string &line : lines) {
        pieces.push_back({const_cast<char *>(line.data()), line.size()});
        pieces.push_back({const_cast<char *>(&LineFeed), 1});
    }
    for (std::size_t next = 0; next < pieces.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
        ssize_t written = ::writev(STDOUT_FILENO, &pieces[next], count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        // Past the pieces written whole, then into the one written in part.
        while (next < pieces.size() && static_cast<std::size_t>(written) >= pieces[next].iov_len) {
            written -= static_cast<ssize_t>(pieces[next].iov_len);
            ++next;
        }
        if (written > 0) {
            pieces[next].iov_base = static_cast<char *>(pieces[next].iov_base) + written;
            pieces[next].iov_len -= static_cast<std::size_t>(written);
        }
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
        std::string dropped;
        if (m_dropped > 0)
            dropped = "Vynecháno řádků: " + std::to_string(m_dropped);
        const std::size_t needed = cost(line) + (m_dropped > 0 ? cost(dropped) : 0);
        if (m_bytes + needed > Capacity) {
            ++m_dropped;
            return;
        }
        if (m_dropped > 0) {
            m_lines.push_back(std::move(dropped));
            m_dropped = 0;
        }
        m_lines.push_back(std::move(line));
        m_bytes += needed;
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
        const std::deque<std::string> batch = std::exchange(m_lines, {});
        m_bytes = 0;
        lock.unlock();
        writeOut(batch);
        lock.lock();
    }
}
