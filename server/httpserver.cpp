#include "httpserver.h"

#include "connection.h"

#include <boost/asio/ip/address.hpp>

#include <memory>
#include <utility>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Out of descriptors, accepting again at once would only fail again.
constexpr auto AcceptPause = std::chrono::milliseconds(50);

} // namespace

HttpServer::HttpServer(asio::io_context &io, Responder responder, std::size_t maxConnections)
    : m_io(io), m_acceptor(io), m_acceptPause(io), m_responder(std::move(responder)),
      m_maxConnections(maxConnections)
{}

std::optional<int> HttpServer::listen(const std::string &host, int port)
{
    boost::system::error_code error;
    tcp::resolver resolver(m_io);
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

void HttpServer::accept()
{
    m_acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
        if (!error) {
            accepted(std::move(socket));
            accept();
            return;
        }
        m_acceptPause.expires_after(AcceptPause);
        m_acceptPause.async_wait([this](boost::system::error_code) { accept(); });
    });
}

void HttpServer::accepted(tcp::socket socket)
{
    if (m_open >= m_maxConnections) {
        if (m_idle.empty())
            return; // the socket closes as it goes
        m_idle.front()->close();
    }
    ++m_open;
    std::make_shared<Connection>(std::move(socket), *this)->start();
}

void HttpServer::becomeIdle(Connection &connection)
{
    if (!connection.m_idleEntry)
        connection.m_idleEntry = m_idle.insert(m_idle.end(), &connection);
}

void HttpServer::becomeBusy(Connection &connection)
{
    if (connection.m_idleEntry) {
        m_idle.erase(*connection.m_idleEntry);
        connection.m_idleEntry.reset();
    }
}

void HttpServer::closed(Connection &connection)
{
    becomeBusy(connection);
    --m_open;
}
