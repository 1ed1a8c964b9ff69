#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Request = boost::beast::http::request<boost::beast::http::empty_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// An HTTP/1.1 server on event loops, one a thread, so that a slow or idle client holds a
// connection but never a thread. The first loop accepts, and keeps each connection unless
// another loop holds two fewer, which then gets it: a lone client's request thus never waits
// for another thread. A request's line and headers may take
// RequestBytes and RequestTime; a request that breaks either, is malformed, or has a body
// ends its connection, since its bytes cannot be told from the next request's. At most
// maxConnections are open, shared evenly among the loops: when a new one would exceed its
// loop's share, the loop closes its connection likeliest to be held by a hostile client (see
// ConnectionSet), or failing that the new one.
class HttpServer
{
public:
    static constexpr std::size_t RequestBytes = 16 * 1024;
    static constexpr auto RequestTime = std::chrono::seconds(10);
    static constexpr auto NextRequestWait = std::chrono::seconds(5);
    static constexpr auto WriteTime = std::chrono::seconds(5);
    static constexpr auto LingerTime = std::chrono::seconds(2);
    static constexpr int RequestsPerConnection = 5;

    // The reply to a request that the server itself accepts: without a body, well formed.
    // Called on any loop's thread.
    using Responder = std::function<Response(const Request &)>;
    // Called on any loop's thread for every answered request whose line was read.
    using Logger =
        std::function<void(std::string_view method, std::string_view target, int status)>;

    HttpServer(Responder responder, std::size_t maxConnections, unsigned threads);
    ~HttpServer();

    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    void setLogger(Logger logger) { m_logger = std::move(logger); }

    // The port now listened on (a free one for port 0), or none when it cannot listen.
    std::optional<int> listen(const std::string &host, int port);

    // Serves on the calling thread and threads of its own; returns only when the loops stop.
    void run();

    const Responder &responder() const { return m_responder; }
    const Logger &logger() const { return m_logger; }

private:
    struct Loop;

    void accept();
    Loop &chooseLoop();
    void serve(Loop &loop, boost::asio::ip::tcp::socket socket, bool handedOver);

    std::vector<std::unique_ptr<Loop>> m_loops;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_acceptPause;
    Responder m_responder;
    Logger m_logger;
};
