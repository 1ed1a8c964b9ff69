/*
 * Keeps one server while game numbers run on and otherwise starts another: from seed 100, game 5
 * gets 104.
 */
#include "jobserver.h"

std::int32_t JobServer::portFor(std::int32_t number)
{
    if (!m_server || number != m_nextNumber) {
        LocalServerSettings settings = m_settings;
        if (settings.seed)
            *settings.seed += static_cast<std::uint64_t>(number - 1);
        m_server.reset();
        m_server.emplace(settings, m_rules);
    }
    m_nextNumber = number + 1;
    return m_server->port();
}
