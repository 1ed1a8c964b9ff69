#pragma once

#include "childprocess.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A poklady-server process of the test's own on 127.0.0.1 and a free port, stopped when the
// object goes. Without --quiet among the options, the requests it answers can be read back.
class GameServerProcess
{
public:
    explicit GameServerProcess(const std::vector<std::string> &options);
    ~GameServerProcess();

    GameServerProcess(const GameServerProcess &) = delete;
    GameServerProcess &operator=(const GameServerProcess &) = delete;

    int port() const { return m_port; }

    // The requests answered so far, in the server's own words ("GET /start 200"), waiting
    // until there are at least count of them or the timeout has passed.
    std::vector<std::string> requests(std::size_t count = 0,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    // Adds what the server writes within the timeout; false when nothing came.
    bool readOutput(int timeoutMs);
    bool takeLine(std::string &line);

    int m_output = -1;
    std::unique_ptr<ChildProcess> m_process;
    std::string m_pending;
    std::vector<std::string> m_requests;
    int m_port = 0;
};
