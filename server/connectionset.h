#pragma once

#include <cstddef>
#include <list>

class Connection;

// The open connections of one event loop, counted against a bound, with those idle in the
// order they became idle. Used on that loop's thread alone.
class ConnectionSet
{
public:
    explicit ConnectionSet(std::size_t bound) : m_bound(bound) {}

    // Counts a new connection in, first closing the longest idle one when the bound is
    // reached; false when it is reached and none is idle.
    bool admit();

    void becomeIdle(Connection &connection);
    void becomeBusy(Connection &connection);
    void closed(Connection &connection);

private:
    std::size_t m_bound;
    std::size_t m_open = 0;
    std::list<Connection *> m_idle; // the longest idle first
};
