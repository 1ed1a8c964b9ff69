/*
 * Polls the socket before each recv or send, so that waiting is done under a time limit. A recv
 * fills the one buffer, and read hands it out in pieces, charging each to the budget that
 * awaitRequest starts. Until the first awaitRequest the byte budget is zero and read fails. Bytes
 * still buffered when a request ends count as the start of the next one, which then begins without
 * a wait.
 */
#include "limitedstream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr auto WriteTime = std::chrono::seconds(5);

int milliseconds(LimitedStream::Clock::duration duration)
{
    // Rounds up, so that 0.3 ms left polls for 1 ms and not 0. The lower clamp matters because
    // poll takes a negative timeout as endless; the upper one keeps the cast to int in range.
    const auto count = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<decltype(count)>(count, 0, 60'000));
}

bool ready(socket_t socket, short events, LimitedStream::Clock::duration wait)
{
    pollfd descriptor{socket, events, 0};
    int result = 0;
    do {
        result = poll(&descriptor, 1, milliseconds(wait));
    } while (result < 0 && errno == EINTR);
    // A hang-up or an error counts as ready, so that the recv or send that follows reports it at
    // once.
    return result > 0 && (descriptor.revents & (events | POLLHUP | POLLERR)) != 0;
}

void ipAndPort(const sockaddr_storage &address, std::string &ip, int &port)
{
    // Starts zeroed, so an address of another family gives an empty ip and leaves port alone.
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        port = ntohs(v6.sin6_port);
    }
    ip = text.data();
}

} // namespace

LimitedStream::LimitedStream(socket_t socket, std::size_t requestBytes, Clock::duration requestTime)
    : m_socket(socket), m_requestBytes(requestBytes), m_requestTime(requestTime)
{}

bool LimitedStream::awaitRequest(Clock::duration wait)
{
    if (m_begin == m_end && !fill(wait))
        return false;
    m_bytesLeft = m_requestBytes;
    m_deadline = Clock::now() + m_requestTime;
    return true;
}

bool LimitedStream::is_readable() const
{
    return m_begin < m_end || ready(m_socket, POLLIN, m_deadline - Clock::now());
}

bool LimitedStream::is_writable() const
{
    return ready(m_socket, POLLOUT, WriteTime);
}

ssize_t LimitedStream::read(char *ptr, std::size_t size)
{
    if (m_bytesLeft == 0 || (m_begin == m_end && !fill(m_deadline - Clock::now())))
        return -1;
    // With room for 50 bytes, 100 buffered and 30 left of the budget, count is 30, and the next
    // read fails.
    const std::size_t count = std::min({size, m_end - m_begin, m_bytesLeft});
    std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin), count, ptr);
    m_begin += count;
    m_bytesLeft -= count;
    return static_cast<ssize_t>(count);
}

ssize_t LimitedStream::write(const char *ptr, std::size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL makes a connection closed by the peer an error return instead of a SIGPIPE.
        sent = send(m_socket, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void LimitedStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

void LimitedStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ipAndPort(address, ip, port);
}

bool LimitedStream::fill(Clock::duration wait)
{
    // A deadline already passed fails here even when data waits; a poll of 0 ms would still report
    // that data as ready.
    if (wait <= Clock::duration::zero() || !ready(m_socket, POLLIN, wait))
        return false;
    ssize_t received = 0;
    do {
        received = recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
    } while (received < 0 && errno == EINTR);
    if (received <= 0)
        return false;
    // Overwrites the buffer from its start, so fill may be called only once all of it has been
    // read.
    m_begin = 0;
    m_end = static_cast<std::size_t>(received);
    return true;
}
