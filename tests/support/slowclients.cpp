/*
 * Holds many non-blocking TCP connections to a local port open from one background thread. The
 * constructor opens them before that thread starts, and the destructor closes them after joining
 * it, so the connection table needs no lock. Once a second the thread replaces connections that
 * have ended and sends one more byte on the slow ones.
 */
#include "slowclients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

namespace {

constexpr std::string_view RequestStart = "GET /start HTTP/1.1\r\nHost: 127.0.0.1\r\n";
constexpr std::string_view EndlessHeader = "X-Dal: ano\r\n";
constexpr auto Tick = std::chrono::seconds(1);

// The header line repeats and no blank line follows, so the request has no end: byte 38 is the X
// that starts the header, byte 50 is that X again.
char byteOfSlowRequest(std::size_t index)
{
    if (index < RequestStart.size())
        return RequestStart[index];
    return EndlessHeader[(index - RequestStart.size()) % EndlessHeader.size()];
}

// Whether the server has ended the connection; a connect still under way has not.
bool endedByServer(int socket)
{
    char byte = 0;
    // Zero means an orderly close; a byte of a reply is dropped and counts as still open.
    const ssize_t received = recv(socket, &byte, 1, MSG_DONTWAIT);
    if (received == 0)
        return true;
    return received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN;
}

// Thousands of connections need more descriptors than the usual soft limit of 1,024.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

SlowClients::SlowClients(int port, int count, Kind kind)
    : m_port(port), m_kind(kind), m_connections(static_cast<std::size_t>(count))
{
    raiseOpenFileLimit();
    for (Connection &connection : m_connections)
        open(connection);
    m_thread = std::thread([this] { run(); });
}

SlowClients::~SlowClients()
{
    // The thread may still reopen sockets until it is joined, so they are closed after that.
    m_stop = true;
    m_thread.join();
    for (const Connection &connection : m_connections)
        if (connection.socket >= 0)
            close(connection.socket);
}

// Connects without waiting, since a server that does not accept would hold the thread.
void SlowClients::open(Connection &connection)
{
    connection.socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connection.sent = 0;
    if (connection.socket < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The result is ignored: a connect under way is normal here, and a refused one shows up as an
    // error in endedByServer() at a later tick.
    connect(connection.socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // A slow client is in the middle of its request from the start, where it holds the most.
    if (m_kind == Kind::Slow)
        sendNextByte(connection);
}

void SlowClients::sendNextByte(Connection &connection)
{
    const char byte = byteOfSlowRequest(connection.sent);
    // MSG_NOSIGNAL keeps a closed peer from killing the test with SIGPIPE.
    if (send(connection.socket, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
        ++connection.sent;
}

void SlowClients::tick(Connection &connection)
{
    if (connection.socket < 0) {
        open(connection);
        return;
    }
    if (endedByServer(connection.socket)) {
        close(connection.socket);
        ++m_ended;
        open(connection);
        return;
    }
    if (m_kind == Kind::Slow)
        sendNextByte(connection);
}

void SlowClients::run()
{
    auto next = std::chrono::steady_clock::now();
    while (!m_stop) {
        // A fixed step keeps the time spent in the ticks from adding up as drift.
        next += Tick;
        for (Connection &connection : m_connections)
            tick(connection);
        while (!m_stop && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
