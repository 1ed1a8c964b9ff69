#pragma once

#include "connectionset.h"
#include "httpserver.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include <array>
#include <list>
#include <memory>
#include <optional>

// One client's connection: awaits each request, reads its line and headers against the
// server's deadline and limit, writes the reply, and keeps the connection for the next
// request as HTTP/1.1 does, up to the server's count. Every step in flight holds the
// connection alive; close() ends it at once.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    // The connection counts itself among the set's until it is closed.
    Connection(boost::asio::ip::tcp::socket socket, ConnectionSet &connections,
               const HttpServer &server);
    ~Connection();

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void start();
    void close();

private:
    friend class ConnectionSet;

    void awaitRequest();
    void readHead();
    void parseHead();
    void headRead(boost::beast::error_code error);
    void reply(Response response, bool keepAlive);
    void finish();
    void drain();
    void armDeadline(boost::asio::steady_timer::duration time);

    boost::asio::ip::tcp::socket m_socket;
    boost::asio::steady_timer m_deadline;
    boost::beast::flat_buffer m_buffer{HttpServer::RequestBytes};
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> m_parser;
    Response m_response;
    std::array<char, 4096> m_drained{};
    std::size_t m_drainLeft = 0;
    std::size_t m_headBytes = 0; // of the current request, parsed so far
    int m_served = 0;            // requests whose head was read
    ConnectionSet &m_connections;
    const HttpServer &m_server;
    bool m_open = true;
    std::optional<std::list<Connection *>::iterator> m_waitingEntry;
};
