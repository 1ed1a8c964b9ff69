#pragma once

#include "localserver.h"

#include <cstdint>
#include <optional>

// The local server that one job plays its games on. Game N of a run from seed S is board N of
// a server seeded S, which a server seeded S + N - 1 deals first; a server deals its boards in
// the order of its starts, so one server serves a job's games that follow each other, and a
// game that does not follow the job's last gets a server of its own seed.
class JobServer
{
public:
    // settings.seed is the run's, that of game 1.
    JobServer(const LocalServerSettings &settings, const server::GameRules &rules)
        : m_settings(settings), m_rules(rules)
    {}

    // The port of a server whose next start deals the board of game number; throws Failure
    // when no server starts.
    std::int32_t portFor(std::int32_t number);

    // After a failed game it is unknown how many starts the server counted.
    void forget() { m_server.reset(); }

private:
    LocalServerSettings m_settings;
    server::GameRules m_rules;
    std::optional<LocalServer> m_server;
    std::int32_t m_nextNumber = 0;
};
