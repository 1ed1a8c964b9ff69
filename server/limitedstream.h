#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>

// A connection's socket as cpp-httplib reads and writes it, except that reading fails once a
// request has taken more than its byte budget or its time; a new budget starts with each
// request. The socket stays the caller's.
class LimitedStream : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    LimitedStream(socket_t socket, std::size_t requestBytes, Clock::duration requestTime);

    // Waits up to the given time for the first byte of the next request, then starts its
    // budget.
    bool awaitRequest(Clock::duration wait);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, std::size_t size) override;
    ssize_t write(const char *ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_socket; }

private:
    bool fill(Clock::duration wait);

    socket_t m_socket;
    std::size_t m_requestBytes;
    Clock::duration m_requestTime;
    std::size_t m_bytesLeft = 0;
    Clock::time_point m_deadline;
    std::array<char, 4096> m_buffer{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};
