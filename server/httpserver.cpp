#include "httpserver.h"

#include "connection.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <thread>
#include <utility>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Out of descriptors, accepting again at once would only fail again.
constexpr auto AcceptPause = std::chrono::milliseconds(50);

} // namespace

struct HttpServer::Loop
{
    explicit Loop(std::size_t bound) : connections(bound) {}

    asio::io_context io{1};
    ConnectionSet connections;
};

HttpServer::HttpServer(Responder responder, std::size_t maxConnections, unsigned threads)
    : m_loops([&] {
          std::vector<std::unique_ptr<Loop>> loops;
          const unsigned count = std::max(threads, 1U);
          for (unsigned i = 0; i < count; ++i)
              loops.push_back(
                  std::make_unique<Loop>(std::max<std::size_t>(maxConnections / count, 1)));
          return loops;
      }()),
      m_acceptor(m_loops.front()->io), m_acceptPause(m_loops.front()->io),
      m_responder(std::move(responder))
{}

HttpServer::~HttpServer() = default;

std::optional<int> HttpServer::listen(const std::string &host, int port)
{
    boost::system::error_code error;
    tcp::resolver resolver(m_loops.front()->io);
    const auto endpoints = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || endpoints.empty())
        return std::nullopt;
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    // Address reuse alone, without SO_REUSEPORT: a second server on a port in use must fail
    // rather than share the port's connections with the first.
    if (m_acceptor.open(endpoint.protocol(), error) ||
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), error) ||
        m_acceptor.bind(endpoint, error) ||
        m_acceptor.listen(asio::socket_base::max_listen_connections, error))
        return std::nullopt;
    accept();
    return m_acceptor.local_endpoint().port();
}

void HttpServer::run()
{
    std::vector<std::jthread> threads;
    for (std::size_t i = 1; i < m_loops.size(); ++i)
        threads.emplace_back([loop = m_loops[i].get()] {
            const auto work = asio::make_work_guard(loop->io);
            loop->io.run();
        });
    m_loops.front()->io.run();
}

void HttpServer::accept()
{
    Loop &loop = *m_loops[m_nextLoop];
    m_nextLoop = (m_nextLoop + 1) % m_loops.size();
    m_acceptor.async_accept(loop.io, [this, &loop](boost::system::error_code error,
                                                   tcp::socket socket) {
        if (error) {
            m_acceptPause.expires_after(AcceptPause);
            m_acceptPause.async_wait([this](boost::system::error_code) { accept(); });
            return;
        }
        asio::post(loop.io, [this, &loop, socket = std::move(socket)]() mutable {
            if (loop.connections.admit())
                std::make_shared<Connection>(std::move(socket), loop.connections, *this)->start();
        });
        accept();
    });
}
