#pragma once

#include "livechildren.h"

#include "server/gamerules.h"

#include <cstdint>
#include <optional>
#include <string>

// What a local server deals; unset values leave the server's own defaults.
struct LocalServerSettings
{
    std::optional<std::uint64_t> seed;
    bool rival = false;
    std::optional<std::int32_t> treasures;
    std::optional<std::int32_t> moves;
};

// A poklady-server of this run's own on 127.0.0.1 and a free port, stopped when the object
// goes; Ctrl+C stops it too once stopChildrenOnSignals has run.
class LocalServer
{
public:
    // The server sits beside this program; throws Failure when it does not start.
    explicit LocalServer(const LocalServerSettings &settings, const server::GameRules &rules = {});
    ~LocalServer();

    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    std::int32_t port() const { return m_port; }

private:
    void stop();

    std::optional<LiveChild> m_child;
    std::int32_t m_port = 0;
};
