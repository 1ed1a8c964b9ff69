#pragma once

#include "server/gamerules.h"

#include <sys/types.h>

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
// goes; Ctrl+C stops it too once stopLocalServersOnSignals has run.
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

    pid_t m_pid = -1;
    std::size_t m_slot = 0; // in the table of live servers
    std::int32_t m_port = 0;
};

// SIGINT and SIGTERM then stop every live local server before the program ends by the signal.
// Call it before any other thread starts.
void stopLocalServersOnSignals();
