#pragma once

#include <atomic>
#include <cstddef>
#include <list>

class Connection;

// The open connections of one event loop, counted against its bound, with those waiting for
// a request (idle or reading its head) in the order they began to wait: the longest waiting
// is the likeliest to be held by a hostile client. Used on that loop's thread alone, but for
// open(), which any thread may read.
class ConnectionSet
{
public:
    explicit ConnectionSet(std::size_t bound) : m_bound(bound) {}

    // Its connections, counting those handed to it and not yet admitted or refused.
    std::size_t open() const { return m_open.load() + m_incoming.load(); }

    bool full() const { return open() >= m_bound; }

    // Called on any thread when a connection is handed to the loop; admit() then takes it in.
    void expect() { ++m_incoming; }

    // Counts a new connection in, first closing one of this loop's (see evictOne()) when the
    // bound is reached; false when it is reached and none of them waits for a request.
    // expected tells that expect() announced it.
    bool admit(bool expected);

    // Closes the connection waiting longest for a request, of those that never completed
    // one, or else of those that did; false when none waits.
    bool evictOne();

    // From the moment a connection waits for a request until its head is read.
    void beginWaiting(Connection &connection);
    void endWaiting(Connection &connection);
    void closed(Connection &connection);

private:
    std::list<Connection *> &waitingOf(const Connection &connection);

    std::size_t m_bound;
    std::atomic<std::size_t> m_open = 0;
    std::atomic<std::size_t> m_incoming = 0;
    std::list<Connection *> m_fresh;  // never completed a request, the longest waiting first
    std::list<Connection *> m_served; // completed one at least, the longest waiting first
};
