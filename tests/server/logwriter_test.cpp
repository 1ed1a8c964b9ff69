#include "server/logwriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Standard output turned into a pipe that nobody reads until read() is called.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        if (pipe(m_pipe) != 0)
            return;
        fcntl(m_pipe[0], F_SETPIPE_SZ, 4096);
        m_size = fcntl(m_pipe[0], F_GETPIPE_SZ);
        dup2(m_pipe[1], STDOUT_FILENO);
    }

    ~CapturedOutput()
    {
        restore();
        close(m_pipe[0]);
    }

    int size() const { return m_size; }

    // Whether the pipe came to hold bytes bytes within ten seconds.
    bool holds(int bytes) const
    {
        for (int tries = 0; tries < 10'000; ++tries) {
            int held = 0;
            if (ioctl(m_pipe[0], FIONREAD, &held) == 0 && held >= bytes)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Standard output as it was; read() then gets the rest up to its end.
    void restore()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        close(m_pipe[1]);
        m_saved = -1;
    }

    std::string read(std::size_t bytes) const
    {
        std::string text(bytes, '\0');
        for (std::size_t offset = 0; offset < bytes;) {
            const ssize_t count = ::read(m_pipe[0], text.data() + offset, bytes - offset);
            if (count <= 0)
                return {};
            offset += static_cast<std::size_t>(count);
        }
        return text;
    }

    std::string read() const
    {
        std::string text;
        char buffer[65536];
        ssize_t count = 0;
        while ((count = ::read(m_pipe[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        return text;
    }

private:
    int m_saved = -1;
    int m_pipe[2] = {-1, -1};
    int m_size = 0;
};

int countOf(const std::string &text, const std::string &line)
{
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// 1 MiB holds 1,024 waiting lines of 992 bytes, each counted with 32 bytes more, and no
// further one; the next time, the line that counts the dropped ones takes its room too.
TEST(LogWriter, HoldsWaitingLinesUpTo1MiBCountingEachWith32BytesMore)
{
    const std::string first = std::string(991, 'f') + '!';
    const std::string second = std::string(991, 's') + '!';
    std::string blocking;
    std::string text;
    bool blocked = false;
    bool blockedAgain = false;
    {
        CapturedOutput output;
        ASSERT_GT(output.size(), 0);
        blocking.assign(2 * static_cast<std::size_t>(output.size()), 'b');
        std::thread reader;
        {
            LogWriter log;
            log.write(blocking);
            // Once the pipe is full, the writer holds its batch in a write that waits for a
            // reader, and every line after it waits in the queue.
            blocked = output.holds(output.size());
            for (int i = 0; i < 1100; ++i)
                log.write(first);
            text = output.read(blocking.size() + 1);
            // A byte of the next batch shows that the writer took it; far larger than the
            // pipe, it cannot end. The pipe need not fill: its page may still begin with the
            // line feed just read.
            blockedAgain = output.holds(1);
            for (int i = 0; i < 1100; ++i)
                log.write(second);
            reader = std::thread([&] { text += output.read(); });
        }
        output.restore();
        reader.join();
    }
    ASSERT_TRUE(blocked);
    ASSERT_TRUE(blockedAgain);
    EXPECT_TRUE(text.starts_with(blocking + "\n"));
    EXPECT_EQ(countOf(text, first + "\n"), 1024);
    EXPECT_EQ(countOf(text, "\nVynecháno řádků: 76\n" + second + "\n"), 1);
    EXPECT_EQ(countOf(text, second + "\n"), 1023);
}

} // namespace
