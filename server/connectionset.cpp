/*
 * Counts a loop's open connections and queues the waiting ones, so that a new one at the bound can
 * take the place of the one at a queue's front.
 */
#include "connectionset.h"

#include "connection.h"

bool ConnectionSet::admit(bool expected)
{
    // Taken off before the bound is tested, so that a refused connection does not stay counted as
    // incoming.
    if (expected)
        --m_incoming;
    if (m_open >= m_bound && !evictOne())
        return false;
    ++m_open;
    return true;
}

bool ConnectionSet::evictOne()
{
    std::list<Connection *> &candidates = m_fresh.empty() ? m_served : m_fresh;
    if (candidates.empty())
        return false;
    // close() calls back closed(), which takes the entry off its list and lowers m_open.
    candidates.front()->close();
    return true;
}

void ConnectionSet::beginWaiting(Connection &connection)
{
    if (!connection.m_waitingEntry) {
        std::list<Connection *> &waiting = waitingOf(connection);
        connection.m_waitingEntry = waiting.insert(waiting.end(), &connection);
    }
}

void ConnectionSet::endWaiting(Connection &connection)
{
    // waitingOf() goes by the connection's m_served, so this must run before that count is raised,
    // or the entry would be erased from the wrong list.
    if (connection.m_waitingEntry) {
        waitingOf(connection).erase(*connection.m_waitingEntry);
        connection.m_waitingEntry.reset();
    }
}

void ConnectionSet::closed(Connection &connection)
{
    endWaiting(connection);
    --m_open;
}

std::list<Connection *> &ConnectionSet::waitingOf(const Connection &connection)
{
    return connection.m_served == 0 ? m_fresh : m_served;
}
