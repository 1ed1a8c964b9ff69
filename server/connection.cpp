#include "connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <utility>

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

Response errorReply(http::status status, std::string text)
{
    Response response{status, 11};
    response.set(http::field::content_type, "text/plain; charset=UTF-8");
    response.body() = std::move(text);
    return response;
}

// A read's most, so that a connection that waits or trickles its head holds little.
constexpr std::size_t ReadSize = 1024;

// A body's bytes would be read as the next request: a request that announces one is refused.
bool hasBody(const http::request_parser<http::empty_body> &parser)
{
    const Request &request = parser.get();
    return request.count(http::field::transfer_encoding) != 0 ||
           parser.content_length().value_or(0) > 0;
}

} // namespace

Connection::Connection(asio::ip::tcp::socket socket, ConnectionSet &connections,
                       const HttpServer &server)
    : m_socket(std::move(socket)), m_deadline(m_socket.get_executor()), m_connections(connections),
      m_server(server)
{}

Connection::~Connection()
{
    close();
}

void Connection::start()
{
    boost::system::error_code ignored;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    awaitRequest();
}

void Connection::close()
{
    if (!m_open)
        return;
    m_open = false;
    boost::system::error_code ignored;
    m_deadline.cancel();
    m_socket.close(ignored);
    m_connections.closed(*this);
}

// Idle until the first bytes of the next request, unless they came with the one before. They
// are read as they come, without a wait for readiness first, so that a request that is here
// already costs no turn of the loop.
void Connection::awaitRequest()
{
    m_connections.beginWaiting(*this);
    if (m_buffer.size() > 0) {
        readHead();
        return;
    }
    armDeadline(HttpServer::NextRequestWait);
    m_socket.async_read_some(
        m_buffer.prepare(ReadSize),
        [self = shared_from_this()](boost::system::error_code error, std::size_t count) {
            if (!self->m_open)
                return;
            if (error) {
                self->close();
                return;
            }
            self->m_buffer.commit(count);
            self->readHead();
        });
}

void Connection::readHead()
{
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(HttpServer::RequestBytes));
    m_headBytes = 0;
    armDeadline(HttpServer::RequestTime);
    parseHead();
}

// Feeds the parser what has come and reads on until the head is whole. The byte limit is
// counted here over the whole head, since the parser's own limit holds for each read alone.
void Connection::parseHead()
{
    boost::beast::error_code error;
    while (m_buffer.size() > 0 && !m_parser->is_header_done()) {
        const std::size_t used = m_parser->put(m_buffer.data(), error);
        m_buffer.consume(used);
        m_headBytes += used;
        if (error == http::error::need_more) {
            error = {};
            break;
        }
        if (error)
            break;
    }
    if (error || m_parser->is_header_done()) {
        headRead(error);
        return;
    }
    const std::size_t room = HttpServer::RequestBytes -
                             std::min(HttpServer::RequestBytes, m_headBytes + m_buffer.size());
    if (room == 0) {
        headRead(http::error::header_limit);
        return;
    }
    m_socket.async_read_some(
        m_buffer.prepare(std::min(room, ReadSize)),
        [self = shared_from_this()](boost::system::error_code readError, std::size_t count) {
            if (!self->m_open)
                return;
            if (readError) {
                self->close();
                return;
            }
            self->m_buffer.commit(count);
            self->parseHead();
        });
}

void Connection::headRead(boost::beast::error_code error)
{
    m_connections.endWaiting(*this);
    if (error) {
        reply(errorReply(http::status::bad_request, "Chybný požadavek.\n"), false);
        return;
    }
    ++m_served;
    const Request &request = m_parser->get();
    const bool refused = hasBody(*m_parser);
    Response response = refused
                            ? errorReply(http::status::bad_request, "Požadavek nesmí mít tělo.\n")
                            : m_server.responder()(request);
    if (m_server.logger())
        m_server.logger()(request.method_string(), request.target(),
                          static_cast<int>(response.result_int()));
    const bool keepAlive =
        !refused && request.keep_alive() && m_served < HttpServer::RequestsPerConnection;
    response.version(request.version());
    if (request.method() == http::verb::head) {
        response.prepare_payload();
        const auto length = response.body().size();
        response.body().clear();
        response.content_length(length);
    }
    reply(std::move(response), keepAlive);
}

void Connection::reply(Response response, bool keepAlive)
{
    m_response = std::move(response);
    m_response.keep_alive(keepAlive);
    if (!m_response.has_content_length())
        m_response.prepare_payload();
    armDeadline(HttpServer::WriteTime);
    http::async_write(
        m_socket, m_response,
        [self = shared_from_this(), keepAlive](boost::beast::error_code error, std::size_t) {
            if (!self->m_open)
                return;
            if (error)
                self->close();
            else if (keepAlive)
                self->awaitRequest();
            else
                self->finish();
        });
}

// Closing with unread bytes from the client would reset the connection and could destroy
// the reply before the client reads it: the rest of the client's bytes are read and dropped
// until it closes its side, the time is up, or there were more than a flood's worth.
void Connection::finish()
{
    boost::system::error_code ignored;
    m_socket.shutdown(asio::socket_base::shutdown_send, ignored);
    armDeadline(HttpServer::LingerTime);
    m_drainLeft = HttpServer::RequestBytes;
    drain();
}

void Connection::drain()
{
    m_socket.async_read_some(
        asio::buffer(m_drained),
        [self = shared_from_this()](boost::system::error_code error, std::size_t count) {
            if (!self->m_open)
                return;
            if (error || count >= self->m_drainLeft) {
                self->close();
                return;
            }
            self->m_drainLeft -= count;
            self->drain();
        });
}

// Past the deadline the connection ends, whatever it waits for.
void Connection::armDeadline(asio::steady_timer::duration time)
{
    m_deadline.expires_after(time);
    m_deadline.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (!error && self->m_deadline.expiry() <= asio::steady_timer::clock_type::now())
            self->close();
    });
}
