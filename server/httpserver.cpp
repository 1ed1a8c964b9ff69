#include "httpserver.h"

#include "connection.h"

#include <boost/asio/post.hpp>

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

// The first loop keeps a new connection unless another holds two fewer, since a hand-off
// costs the request a wake-up of that loop's thread, or unless it is full and another is not,
// so that nothing is closed while a loop has room. With every loop full, the first makes
// room at once too: a connection handed off would hold a descriptor more until its loop gets
// to it, and a flood of them would run the descriptors out.
HttpServer::Loop &HttpServer::chooseLoop()
{
    Loop &first = *m_loops.front();
    Loop *least = &first;
    for (const auto &loop : m_loops)
        if (loop->connections.open() < least->connections.open())
            least = loop.get();
    const bool firstKeeps =
        least->connections.open() + 1 >= first.connections.open() && !first.connections.full();
    if (firstKeeps || least->connections.full())
        return first;
    return *least;
}

void HttpServer::accept()
{
    m_acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
        if (!error) {
            Loop &loop = chooseLoop();
            if (&loop == m_loops.front().get()) {
                serve(loop, std::move(socket), false);
            } else {
                const auto protocol = socket.local_endpoint(error).protocol();
                tcp::socket moved(loop.io);
                moved.assign(protocol, socket.release(error), error);
                if (!error) {
                    loop.connections.expect();
                    asio::post(loop.io, [this, &loop, socket = std::move(moved)]() mutable {
                        serve(loop, std::move(socket), true);
                    });
                }
            }
            accept();
            return;
        }
        // A connection closed frees the descriptor that the waiting one needs.
        if (outOfDescriptors(error) && m_loops.front()->connections.evictOne()) {
            accept();
            return;
        }
        m_acceptPause.expires_after(AcceptPause);
        m_acceptPause.async_wait([this](boost::system::error_code) { accept(); });
    });
}

void HttpServer::serve(Loop &loop, tcp::socket socket, bool handedOver)
{
    if (loop.connections.admit(handedOver))
        std::make_shared<Connection>(std::move(socket), loop.connections, *this)->start();
}
