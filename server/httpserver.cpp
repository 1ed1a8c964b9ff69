#include "httpserver.h"

#include "connection.h"

#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Out of descriptors with none to free, accepting again at once would only fail again.
constexpr auto AcceptPause = std::chrono::milliseconds(50);

bool outOfDescriptors(const boost::system::error_code &error)
{
    return error == asio::error::no_descriptors ||
           error == boost::system::errc::too_many_files_open_in_system;
}

} // namespace

struct HttpServer::Loop
{
    Loop(std::atomic<std::size_t> &open, std::size_t bound) : connections(open, bound) {}

    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    ConnectionSet connections;
};

HttpServer::HttpServer(Responder responder, std::size_t maxConnections, unsigned threads)
    : m_loops([&] {
          std::vector<std::unique_ptr<Loop>> loops;
          for (unsigned i = 0; i < std::max(threads, 1U); ++i)
              loops.push_back(
                  std::make_unique<Loop>(m_open, std::max<std::size_t>(maxConnections, 1)));
          return loops;
      }()),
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
    tcp::acceptor &listener = m_loops.front()->acceptor;
    if (listener.open(endpoint.protocol(), error) ||
        listener.set_option(tcp::acceptor::reuse_address(true), error) ||
        listener.bind(endpoint, error) ||
        listener.listen(asio::socket_base::max_listen_connections, error))
        return std::nullopt;
    // The other loops wait on the same socket through descriptors of their own.
    for (std::size_t i = 1; i < m_loops.size(); ++i) {
        const int descriptor = ::dup(listener.native_handle());
        if (descriptor < 0 || m_loops[i]->acceptor.assign(endpoint.protocol(), descriptor, error))
            return std::nullopt;
    }
    for (const auto &loop : m_loops)
        accept(*loop);
    return listener.local_endpoint().port();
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

void HttpServer::accept(Loop &loop)
{
    loop.acceptor.async_accept([this, &loop](boost::system::error_code error, tcp::socket socket) {
        if (!error) {
            if (loop.connections.admit())
                std::make_shared<Connection>(std::move(socket), loop.connections, *this)->start();
            accept(loop);
            return;
        }
        // A connection closed frees the descriptor that the waiting one needs.
        if (outOfDescriptors(error) && loop.connections.evictOne()) {
            accept(loop);
            return;
        }
        loop.acceptPause.expires_after(AcceptPause);
        loop.acceptPause.async_wait([this, &loop](boost::system::error_code) { accept(loop); });
    });
}
