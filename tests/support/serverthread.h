#pragma once

#include <httplib.h>

#include <functional>
#include <stdexcept>
#include <thread>

// A cpp-httplib server on 127.0.0.1 and a free port, serving on a thread of its own from
// construction to destruction. Header-only: only targets that link cpp-httplib include it.
class ServerThread
{
public:
    // setup gives the server its handlers and settings before it starts.
    explicit ServerThread(const std::function<void(httplib::Server &)> &setup)
    {
        setup(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("the test server cannot bind");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing before the accept loop runs, and join() would then wait forever.
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    ~ServerThread()
    {
        m_server.stop();
        m_thread.join();
    }

    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    int port() const { return m_port; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};
