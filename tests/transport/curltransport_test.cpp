#include "base/failure.h"
#include "game/gamerequests.h"
#include "support/printers.h"
#include "transport/curltransport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString Host = u"127.0.0.1"_s;

struct ReceivedRequest
{
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
};

// A cpp-httplib server on 127.0.0.1 that answers every GET with the handler and records the
// requests; it runs on its own thread from construction to destruction.
class LocalServer
{
public:
    explicit LocalServer(httplib::Server::Handler handler)
    {
        m_server.Get(".*",
                     [this, handler](const httplib::Request &request, httplib::Response &response) {
                         record(request);
                         handler(request, response);
                     });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("the test server cannot bind");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() does nothing before the accept loop runs, and join() would then wait forever.
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    ~LocalServer()
    {
        m_server.stop();
        m_thread.join();
    }

    std::int32_t port() const { return m_port; }

    std::vector<ReceivedRequest> received() const
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void record(const httplib::Request &request)
    {
        ReceivedRequest r{request.method, request.target, request.version, {}};
        for (const auto &[name, value] : request.headers) {
            // cpp-httplib adds these itself; they were not on the wire.
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                name != "LOCAL_PORT")
                r.headers.emplace_back(name, value);
        }
        const std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(r));
    }

    httplib::Server m_server;
    std::int32_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_received;
};

// A loopback TCP socket bound to a free port; it listens only when asked to.
class LoopbackSocket
{
public:
    LoopbackSocket()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            throw std::runtime_error("the test socket cannot bind");
        }
        m_port = ntohs(address.sin_port);
    }

    ~LoopbackSocket() { close(m_socket); }

    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    int fd() const { return m_socket; }
    std::int32_t port() const { return m_port; }

private:
    int m_socket = -1;
    std::int32_t m_port = 0;
};

// Answers one connection with exact bytes, where cpp-httplib cannot: any status line, interim
// responses, a reply cut short. The connection is closed after the bytes.
class RawServer
{
public:
    explicit RawServer(std::string reply) : m_reply(std::move(reply))
    {
        if (listen(m_listener.fd(), 1) != 0)
            throw std::runtime_error("the raw test server cannot listen");
        m_thread = std::thread([this] { serveOnce(); });
    }

    ~RawServer()
    {
        // Wakes accept() when no client came.
        shutdown(m_listener.fd(), SHUT_RDWR);
        m_thread.join();
    }

    std::int32_t port() const { return m_listener.port(); }

private:
    void serveOnce()
    {
        const int client = accept(m_listener.fd(), nullptr, nullptr);
        if (client < 0)
            return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        close(client);
    }

    LoopbackSocket m_listener;
    std::string m_reply;
    std::thread m_thread;
};

// The failure's text, or nothing when the request succeeded.
std::optional<QString> failureOf(const QString &url)
{
    try {
        CurlTransport().get(url);
    } catch (const Failure &failure) {
        return failure.text();
    }
    return std::nullopt;
}

void expectFailureOfKind(const QString &url, const QString &kind)
{
    const std::optional<QString> text = failureOf(url);
    ASSERT_TRUE(text.has_value());
    const QString prefix = kind + u": "_s;
    EXPECT_TRUE(text->startsWith(prefix)) << text->toStdString();
    EXPECT_GT(text->size(), prefix.size()) << "curl's detail is missing";
}

const QString ResolveKind = u"Název serveru nelze přeložit na adresu"_s;
const QString ConnectKind = u"Nelze se připojit k serveru"_s;
const QString IncompleteKind = u"Spojení se serverem skončilo dříve, než došla celá odpověď"_s;
const QString AddressKind = u"Adresa serveru je neplatná"_s;

// Environment variables that would send a request through a proxy, for one test.
class ProxyEnvironment
{
public:
    explicit ProxyEnvironment(const std::string &proxy)
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"})
            setenv(name, proxy.c_str(), 1);
        for (const char *name : {"no_proxy", "NO_PROXY"})
            unsetenv(name);
    }

    ~ProxyEnvironment()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(name);
    }
};

} // namespace

TEST(CurlTransport, SendsAPlainGetWithOnlyTheHostHeader)
{
    LocalServer server([](const httplib::Request &, httplib::Response &response) {
        response.set_header("Set-Cookie", "session=1");
        response.set_content("ok", "text/plain");
    });
    // A proxy that is not there: the request fails if it is taken.
    const LoopbackSocket noProxy;
    const ProxyEnvironment proxy("http://127.0.0.1:" + std::to_string(noProxy.port()));

    CurlTransport transport;
    EXPECT_EQ(transport.get(startUrl(Host, server.port())), u"ok"_s);
    EXPECT_EQ(transport.get(moveUrl(Host, server.port(), -1, TMove::nahoru)), u"ok"_s);

    const std::vector<ReceivedRequest> received = server.received();
    ASSERT_EQ(received.size(), 2u);
    const std::string hostHeader = "127.0.0.1:" + std::to_string(server.port());
    const std::vector<std::pair<std::string, std::string>> onlyHost{{"Host", hostHeader}};
    const char *targets[] = {"/start", "/tah?id=-1&pohyb=N"};
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(targets[i]);
        EXPECT_EQ(received[i].method, "GET");
        EXPECT_EQ(received[i].target, targets[i]);
        EXPECT_EQ(received[i].version, "HTTP/1.1");
        // No Accept, User-Agent, Authorization, Proxy-*, nor the cookie of the first reply.
        EXPECT_EQ(received[i].headers, onlyHost);
    }
}

TEST(CurlTransport, DecodesASuccessBodyByTheCharsetOfItsContentType)
{
    struct Case
    {
        const char *name;
        int status;
        const char *contentType;
        std::string body;
        QString expected;
    };
    const Case cases[] = {
        {"no charset: one character per byte", 200, "text/plain", "a\x80\xC5\x99\xFF",
         u"a\u0080\u00C5\u0099\u00FF"_s},
        {"charset UTF-8", 200, "text/plain; charset=UTF-8", "a\xC5\x99\xC3\xA9", u"ařé"_s},
        {"charset utf8 in lower case", 200, "text/plain;charset=utf8", "\xC5\xA1", u"š"_s},
        {"invalid UTF-8 gives an empty text", 200, "text/plain; charset=UTF-8", "a\xFF\xFEz",
         u""_s},
        {"a byte-order mark stays", 200, "text/plain; charset=UTF-8", "\xEF\xBB\xBFKonec hry",
         u"\uFEFFKonec hry"_s},
        {"other charset: one character per byte", 200, "text/plain; charset=windows-1250", "\x9A",
         u"\u009A"_s},
        {"empty body", 200, "text/plain", "", u""_s},
        {"204 without body", 204, nullptr, "", u""_s},
        {"another 2xx status", 203, "text/plain", "x", u"x"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server([&c](const httplib::Request &, httplib::Response &response) {
            response.status = c.status;
            if (c.contentType)
                response.set_content(c.body, c.contentType);
        });
        try {
            EXPECT_EQ(CurlTransport().get(startUrl(Host, server.port())), c.expected);
        } catch (const Failure &failure) {
            ADD_FAILURE() << failure.text().toStdString();
        }
    }
}

TEST(CurlTransport, FailsWithTheStatusLineOnEveryOtherReply)
{
    struct Case
    {
        const char *name;
        int status;
        const char *locationHeader;
        QString expected;
    };
    const Case cases[] = {
        {"redirection", 302, "Location", u"HTTP/1.1 302 Found"_s},
        {"success status with a Location", 200, "location", u"HTTP/1.1 200 OK"_s},
        {"no content with a Location", 204, "LOCATION", u"HTTP/1.1 204 No Content"_s},
        {"credentials wanted", 401, nullptr, u"HTTP/1.1 401 Unauthorized"_s},
        {"proxy credentials wanted", 407, nullptr, u"HTTP/1.1 407 Proxy Authentication Required"_s},
        {"not found", 404, nullptr, u"HTTP/1.1 404 Not Found"_s},
        {"server error", 500, nullptr, u"HTTP/1.1 500 Internal Server Error"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server([&c](const httplib::Request &, httplib::Response &response) {
            response.status = c.status;
            if (c.locationHeader)
                response.set_header(c.locationHeader, "/elsewhere");
            if (c.status == 401)
                response.set_header("WWW-Authenticate", "Basic realm=\"poklady\"");
            if (c.status == 407)
                response.set_header("Proxy-Authenticate", "Basic realm=\"poklady\"");
            if (c.status != 204)
                response.set_content("Chyba: this body is not read", "text/plain");
        });
        EXPECT_EQ(failureOf(startUrl(Host, server.port())), c.expected);
        // Nothing followed the Location, nor answered the credentials request.
        EXPECT_EQ(server.received().size(), 1u);
    }
}

TEST(CurlTransport, TakesTheFinalStatusLineExactlyAsReceived)
{
    struct Case
    {
        const char *name;
        std::string reply;
        QString expected;
    };
    const Case cases[] = {
        {"unusual reason phrase, read one character per byte",
         "HTTP/1.1 404 Nic tu nen\xED  ani tady\r\nContent-Length: 5\r\n\r\nnikde",
         u"HTTP/1.1 404 Nic tu není  ani tady"_s},
        {"bare line feeds", "HTTP/1.1 418 Konvice\nContent-Length: 0\n\n",
         u"HTTP/1.1 418 Konvice"_s},
        {"after an interim response",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 403 Zakazano\r\n"
         "Content-Length: 0\r\n\r\n",
         u"HTTP/1.1 403 Zakazano"_s},
        {"HTTP/1.0 redirection", "HTTP/1.0 301 Pryc\r\nLocation: http://127.0.0.1:1/\r\n\r\n",
         u"HTTP/1.0 301 Pryc"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.reply);
        EXPECT_EQ(failureOf(startUrl(Host, server.port())), c.expected);
    }
}

TEST(CurlTransport, IgnoresInterimResponsesAndReadsAReplyEndedByClosing)
{
    struct Case
    {
        const char *name;
        std::string reply;
        QString expected;
    };
    const Case cases[] = {
        {"interim response first",
         "HTTP/1.1 100 Continue\r\nContent-Type: text/plain; charset=UTF-8\r\nLocation: /x\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n\xC5\x99",
         u"\u00C5\u0099"_s},
        {"HTTP/1.0 without length", "HTTP/1.0 200 OK\r\n\r\nKonec hry", u"Konec hry"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.reply);
        try {
            EXPECT_EQ(CurlTransport().get(startUrl(Host, server.port())), c.expected);
        } catch (const Failure &failure) {
            ADD_FAILURE() << failure.text().toStdString();
        }
    }
}

TEST(CurlTransport, TransportErrorsNameTheirKind)
{
    {
        SCOPED_TRACE("connection refused");
        const LoopbackSocket nobodyListens;
        expectFailureOfKind(startUrl(Host, nobodyListens.port()), ConnectKind);
    }
    {
        SCOPED_TRACE("name not resolved");
        expectFailureOfKind(startUrl(u"poklady.invalid"_s, 80), ResolveKind);
    }
    {
        SCOPED_TRACE("body cut short");
        RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        expectFailureOfKind(startUrl(Host, server.port()), IncompleteKind);
    }
    {
        SCOPED_TRACE("closed without a reply");
        RawServer server("");
        expectFailureOfKind(startUrl(Host, server.port()), IncompleteKind);
    }
}

TEST(CurlTransport, RefusesEverythingButPlainHttp)
{
    // Were any of these fetched, the failure would be of another kind or none at all.
    const LoopbackSocket nobodyListens;
    const QString port = QString::number(nobodyListens.port());
    const QString urls[] = {
        u"file:///etc/passwd"_s,
        u"ftp://127.0.0.1:"_s + port + u"/"_s,
        u"https://127.0.0.1:"_s + port + u"/"_s,
        startUrl(u"x@file:///etc/passwd#"_s, nobodyListens.port()),
        startUrl(u"user:heslo@127.0.0.1"_s, nobodyListens.port()),
        startUrl(u""_s, nobodyListens.port()),
    };
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        expectFailureOfKind(url, AddressKind);
    }
}
