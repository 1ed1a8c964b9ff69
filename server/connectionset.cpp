#include "connectionset.h"

#include "connection.h"

bool ConnectionSet::admit()
{
    if (m_open >= m_bound) {
        if (m_idle.empty())
            return false;
        m_idle.front()->close();
    }
    ++m_open;
    return true;
}

void ConnectionSet::becomeIdle(Connection &connection)
{
    if (!connection.m_idleEntry)
        connection.m_idleEntry = m_idle.insert(m_idle.end(), &connection);
}

void ConnectionSet::becomeBusy(Connection &connection)
{
    if (connection.m_idleEntry) {
        m_idle.erase(*connection.m_idleEntry);
        connection.m_idleEntry.reset();
    }
}

void ConnectionSet::closed(Connection &connection)
{
    becomeBusy(connection);
    --m_open;
}
