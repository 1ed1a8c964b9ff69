#pragma once

#include <atomic>
#include <thread>
#include <vector>

// Connections to a server on 127.0.0.1 held open by a thread of their own, from construction
// to destruction, as hostile clients hold them: a slow client sends a request's line and
// endless headers at one byte a second, the first as soon as it connects; an idle one sends
// nothing. A connection that the
// server ends is opened anew, so that the count stays.
class SlowClients
{
public:
    enum class Kind { Slow, Idle };

    SlowClients(int port, int count, Kind kind);
    ~SlowClients();

    SlowClients(const SlowClients &) = delete;
    SlowClients &operator=(const SlowClients &) = delete;

    // Connections that the server ended so far.
    long ended() const { return m_ended; }

private:
    struct Connection
    {
        int socket = -1;
        std::size_t sent = 0; // bytes of the request sent so far
    };

    void open(Connection &connection);
    void sendNextByte(Connection &connection);
    void tick(Connection &connection);
    void run();

    int m_port;
    Kind m_kind;
    std::vector<Connection> m_connections;
    std::atomic<bool> m_stop = false;
    std::atomic<long> m_ended = 0;
    std::thread m_thread;
};
