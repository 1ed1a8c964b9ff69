/*
 * Sends real requests through CurlTransport to servers on the loopback address inside the test
 * process, and compares what comes back: the body, or the exact text of the Failure. Servers built
 * on cpp-httplib show what the client sent and on how many connections, while servers on bare
 * sockets send broken, endless or abruptly ended replies, and a socket that does not listen stands
 * for a refused connection. A serving object starts its thread in its constructor and ends it in
 * its destructor, so it has to outlive the requests made to it. Where a handler and a test share
 * data, a mutex guards it and the server is destroyed first.
 */
#include "base/failure.h"
#include "game/bodydecoding.h"
#include "game/gamerequests.h"
#include "support/printers.h"
#include "support/serverthread.h"
#include "transport/curltransport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A numeric address, so that no name lookup takes part in these requests.
const QString Host = u"127.0.0.1"_s;

// One request as the server parsed it. The headers are a list of pairs, not a map, so a header
// sent twice appears twice and fails the comparison.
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
    // The lambdas keep their own copies of the handler, because they run after this constructor's
    // argument is gone. Since m_serving is the last member, the mutex and the list already exist
    // when the first request can arrive.
    explicit LocalServer(httplib::Server::Handler handler)
        : m_serving([this, handler](httplib::Server &server) {
              server.Get(".*", [this, handler](const httplib::Request &request,
                                               httplib::Response &response) {
                  // Recorded before the handler answers, so the request is in the list by the time
                  // the client's get() returns.
                  record(request);
                  handler(request, response);
              });
          })
    {}

    std::int32_t port() const { return m_serving.port(); }

    // Returns a copy taken under the lock, as the server's thread may append while the caller
    // reads.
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
        // The entry is built before the lock is taken, which is then held just for the append.
        const std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(r));
    }

    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_received;
    // Last: it stops serving before the records go.
    ServerThread m_serving;
};

// A loopback TCP socket bound to a free port; it listens only when asked to.
class LoopbackSocket
{
public:
    // Binds without listening. The port stays taken for the object's life, so no other program can
    // be given it, and a connection to it is refused until someone calls listen() on fd().
    LoopbackSocket()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed sin_port asks the system for a free port; getsockname() then writes the
        // chosen one back into the same structure, in network byte order.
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

    // A copy would close the same descriptor a second time, perhaps after the system had given its
    // number to another file.
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    int fd() const { return m_socket; }
    std::int32_t port() const { return m_port; }

private:
    int m_socket = -1;
    std::int32_t m_port = 0;
};

// Letters 'x' that the raw server sends after a reply's fixed bytes, so that a large body needs
// no large string. As chunks they make a chunked body that never reaches its last chunk.
struct Letters
{
    std::uint64_t count = 0;
    bool asChunks = false;
};

// How the raw server ends its connection after the reply: closed, or reset as by a crash.
enum class Ending {
    Close,
    Reset,
};

// Answers one connection with exact bytes, where cpp-httplib cannot: any status line, interim
// responses, a reply cut short or too large. The connection is closed after the bytes, and no
// second one is taken, so that a request the client should not make (a followed redirection, a
// retry with credentials) is refused.
class RawServer
{
public:
    explicit RawServer(std::string reply, Letters letters = {}, Ending ending = Ending::Close)
        : m_reply(std::move(reply)), m_letters(letters), m_ending(ending)
    {
        // Listening begins before the thread does, so a client can connect as soon as the
        // constructor returns: the system queues the connection until accept() runs.
        if (listen(m_listener.fd(), 1) != 0)
            throw std::runtime_error("the raw test server cannot listen");
        m_thread = std::thread([this] { serveOnce(); });
    }

    // Stops the thread wherever it waits: in accept(), in recv() or in send(). The lock is
    // released before join(), because serveOnce() needs the same mutex to finish and would
    // otherwise wait for ever.
    ~RawServer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            // Wakes a recv() or send() that waits on a client which neither reads nor closes.
            if (m_client >= 0)
                shutdown(m_client, SHUT_RDWR);
        }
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
        // Done before any reply goes out, so that a client which reacts to the reply by connecting
        // again already finds the port refusing.
        shutdown(m_listener.fd(), SHUT_RDWR);
        {
            // The destructor may have set m_stopping after accept() returned but before m_client
            // was known. It then had no connection to shut down, so this side closes it without a
            // reply.
            const std::lock_guard lock(m_mutex);
            if (m_stopping) {
                close(client);
                return;
            }
            m_client = client;
        }
        std::string request;
        char buffer[1024];
        // Reads up to the blank line that ends the headers of a GET, searching the whole text
        // because the line may be split between two reads. Closing with unread bytes would make
        // the system reset the connection, and the rows that expect a plain close would fail.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            // Zero means that the client closed its side or that the destructor shut the
            // connection down; a negative result is an error.
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // A send fails as soon as the client has closed, so a client that stops reading early
        // also stops the server.
        if (sendAll(client, m_reply))
            sendLetters(client);
        if (m_ending == Ending::Reset) {
            // Lingering switched on with a time of zero makes close() send a reset instead of the
            // orderly end of the stream.
            const linger abort{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        // The descriptor is forgotten and closed under one lock. Otherwise the destructor could
        // call shutdown() on a number that the system had already reused.
        const std::lock_guard lock(m_mutex);
        m_client = -1;
        close(client);
    }

    // Sends the letters in pieces of at most 64 KiB. For a count of 16777217 that is 256 full
    // pieces and a last one of a single letter; a count of zero sends nothing.
    void sendLetters(int client) const
    {
        const std::string piece(64 * 1024, 'x');
        std::uint64_t left = m_letters.count;
        while (left > 0) {
            const std::string_view letters(piece.data(),
                                           std::min<std::uint64_t>(left, piece.size()));
            const bool sent = m_letters.asChunks
                                  ? sendAll(client, chunkSizeLine(letters.size())) &&
                                        sendAll(client, letters) && sendAll(client, "\r\n")
                                  : sendAll(client, letters);
            if (!sent)
                return;
            left -= letters.size();
        }
    }

    // The chunked coding gives sizes in hexadecimal: a full piece of 65536 letters is announced as
    // "10000".
    static std::string chunkSizeLine(std::size_t size)
    {
        std::ostringstream line;
        line << std::hex << size << "\r\n";
        return line.str();
    }

    // send() may take just a part of the bytes, so the rest is offered again until none is left.
    // An empty view succeeds without sending, as in the row that closes without a reply.
    static bool sendAll(int client, std::string_view bytes)
    {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it
            // the SIGPIPE signal would end the whole test program.
            const ssize_t n = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    LoopbackSocket m_listener;
    std::string m_reply;
    Letters m_letters;
    Ending m_ending;
    // Guards m_stopping and m_client, which the destructor and the serving thread share. The
    // reply, the letters and the ending are set before the thread starts and do not change, so
    // they need no lock.
    std::mutex m_mutex;
    bool m_stopping = false;
    // It is -1 while no connection is open, which tells the destructor whether there is one to
    // shut down.
    int m_client = -1;
    std::thread m_thread;
};

// A reply of the status line and headers in head, then a Content-Length and the body.
std::string withBody(const std::string &head, const std::string &body)
{
    // The head must end with a line break, since the next header is joined straight to it. The
    // length counts bytes, not characters: "ařé" in UTF-8 has three characters and a
    // Content-Length of 5.
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// How a request ends: with the decoded body, or with a failure of exactly this text, in which
// %1 stands for the server's host and port as the failure names them.
struct Outcome
{
    bool fails;
    QString text;
};

Outcome body(const QString &text)
{
    return {false, text};
}

Outcome failure(const QString &text)
{
    return {true, text};
}

void expectOutcome(const QString &url, const Outcome &expected, const QString &place)
{
    QString text;
    try {
        const HttpBody received = CurlTransport().get(url);
        text = decodeBody(received.bytes, received.contentType);
    } catch (const Failure &failure) {
        if (expected.fails)
            EXPECT_EQ(failure.text(), QString(expected.text).replace(u"%1"_s, place));
        else
            ADD_FAILURE() << "the request failed: " << failure.text().toStdString();
        return;
    }
    // Reports the length and not the text, because the body may run to 16 MiB.
    if (expected.fails)
        ADD_FAILURE() << "the request succeeded with " << text.size() << " characters";
    else
        EXPECT_EQ(text, expected.text);
}

QString placeOf(std::int32_t port)
{
    return Host + u" na portu "_s + QString::number(port);
}

constexpr std::uint64_t SixteenMiB = 16 * 1024 * 1024;
// The raw server gives up there, so that a client that reads on fails instead of waiting.
constexpr std::uint64_t EndlessBody = 4 * SixteenMiB;

const QString Refused = u"Nelze se připojit k serveru %1: server spojení odmítl"_s;
const QString NotResolved =
    u"Nelze se připojit k serveru %1: název serveru nelze přeložit na adresu"_s;
const QString NoReply = u"Server %1 ukončil spojení, aniž odpověděl"_s;
const QString ClosedEarly = u"Server %1 ukončil spojení dříve, než poslal celou odpověď"_s;
const QString Reset = u"Spojení se serverem %1 se přerušilo dříve, než došla celá odpověď"_s;
const QString NotHttp = u"Odpověď serveru %1 není platná odpověď HTTP"_s;
const QString LongHeader = u"Hlavička odpovědi serveru %1 je příliš dlouhá"_s;
const QString BodyTooLong = u"Odpověď serveru %1 je delší než 16 MiB"_s;
const QString BadAddress = u"Adresa serveru „%1“ je neplatná"_s;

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

    // Leaves the variables unset, so the tests that follow in this process run without this proxy.
    ~ProxyEnvironment()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(name);
    }
};

} // namespace

TEST(CurlTransport, SendsAPlainGetWithOnlyTheHostHeader)
{
    // A proxy that is not there: the request fails if it is taken.
    const LoopbackSocket noProxy;
    // Created before the servers and destroyed after them, so the environment does not change
    // while their threads run. The socket above outlives it too and keeps the proxy's port from
    // being taken by a program that would answer.
    const ProxyEnvironment proxy("http://127.0.0.1:" + std::to_string(noProxy.port()));
    // A kept connection carries nothing else from one request to the next either.
    for (const CurlTransportSettings &settings :
         {CurlTransportSettings{}, CurlTransportSettings{std::chrono::seconds(10), true}}) {
        SCOPED_TRACE(settings.keepAlive ? "kept alive" : "one connection a request");
        LocalServer server([](const httplib::Request &, httplib::Response &response) {
            response.set_header("Set-Cookie", "session=1");
            response.set_content("ok", "text/plain");
        });
        CurlTransport transport(settings);
        EXPECT_EQ(transport.get(startUrl(Host, server.port())).bytes, "ok");
        EXPECT_EQ(transport.get(moveUrl(Host, server.port(), -1, TMove::nahoru)).bytes, "ok");

        const std::vector<ReceivedRequest> received = server.received();
        // Stops the test on any other count: the loop below indexes targets, which has two
        // entries.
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
}

TEST(CurlTransport, EndsEachReplyInItsBodyOrItsFailure)
{
    // One row of the table: the server sends the reply as it is, then the letters, then ends the
    // connection. The defaults mean no letters and a plain close. withBody() cannot count the
    // letters, so a row that has them writes its own Content-Length or Transfer-Encoding.
    struct Case
    {
        const char *name;
        std::string reply;
        Outcome expected;
        Letters letters = {};
        Ending ending = Ending::Close;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string plain = ok + "Content-Type: text/plain\r\n";
    const std::string utf8 = ok + "Content-Type: text/plain; charset=UTF-8\r\n";
    // The bytes C5 99 show which Content-Type was used: under UTF-8 they are the one letter ř,
    // without a charset the two characters U+00C5 and U+0099. The row with an interim response
    // expects the latter, so the charset named in the 100 reply must have been dropped.
    const Case cases[] = {
        // A 2xx reply without a Location gives its body, decoded by its Content-Type's charset.
        {"no charset: one character per byte", withBody(plain, "a\x80\xC5\x99\xFF"),
         body(u"a\u0080\u00C5\u0099\u00FF"_s)},
        {"charset UTF-8", withBody(utf8, "a\xC5\x99\xC3\xA9"), body(u"ařé"_s)},
        {"charset utf8 in lower case",
         withBody(ok + "content-type: text/plain;charset=utf8\r\n", "\xC5\xA1"), body(u"š"_s)},
        {"invalid UTF-8 gives an empty text", withBody(utf8, "a\xFF\xFEz"), body(u""_s)},
        {"a byte-order mark stays", withBody(utf8, "\xEF\xBB\xBFKonec hry"),
         body(u"\uFEFFKonec hry"_s)},
        {"other charset: one character per byte",
         withBody(ok + "Content-Type: text/plain; charset=windows-1250\r\n", "\x9A"),
         body(u"\u009A"_s)},
        {"empty body", withBody(plain, ""), body(u""_s)},
        {"204 without body", "HTTP/1.1 204 No Content\r\n\r\n", body(u""_s)},
        {"another 2xx status", withBody("HTTP/1.1 203 Non-Authoritative Information\r\n", "x"),
         body(u"x"_s)},
        {"the headers of an interim response do not count",
         "HTTP/1.1 100 Continue\r\nContent-Type: text/plain; charset=UTF-8\r\nLocation: "
         "/x\r\n\r\n" +
             withBody(ok, "\xC5\x99"),
         body(u"\u00C5\u0099"_s)},
        {"a trailer does not count as a header",
         ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nLocation: /x\r\n\r\n",
         body(u"ok"_s)},
        {"HTTP/1.0 body ended by closing", "HTTP/1.0 200 OK\r\n\r\nKonec hry",
         body(u"Konec hry"_s)},
        {"a body of exactly 16 MiB",
         ok + "Content-Length: 16777216\r\n\r\n",
         body(QString(SixteenMiB, u'x')),
         {SixteenMiB}},

        // Every other reply fails with its final status line exactly as received; its body,
        // however long, is not read.
        {"redirection", withBody("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n", "Jinde"),
         failure(u"HTTP/1.1 302 Found"_s)},
        {"success status with a Location", withBody(ok + "location: /elsewhere\r\n", "Jinde"),
         failure(u"HTTP/1.1 200 OK"_s)},
        {"no content with a Location", "HTTP/1.1 204 No Content\r\nLOCATION: /elsewhere\r\n\r\n",
         failure(u"HTTP/1.1 204 No Content"_s)},
        {"3xx without a Location", "HTTP/1.1 304 Not Modified\r\n\r\n",
         failure(u"HTTP/1.1 304 Not Modified"_s)},
        {"HTTP/1.0 redirection", "HTTP/1.0 301 Pryc\r\nLocation: http://127.0.0.1:1/\r\n\r\n",
         failure(u"HTTP/1.0 301 Pryc"_s)},
        {"credentials wanted",
         withBody("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"poklady\"\r\n",
                  "Chyba: heslo"),
         failure(u"HTTP/1.1 401 Unauthorized"_s)},
        {"proxy credentials wanted",
         withBody("HTTP/1.1 407 Proxy Authentication Required\r\n"
                  "Proxy-Authenticate: Basic realm=\"poklady\"\r\n",
                  "Chyba: heslo"),
         failure(u"HTTP/1.1 407 Proxy Authentication Required"_s)},
        {"not found", withBody("HTTP/1.1 404 Not Found\r\n", "Chyba: nic tu neni"),
         failure(u"HTTP/1.1 404 Not Found"_s)},
        {"server error with a body past the 16 MiB limit",
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 104857600\r\n\r\n",
         failure(u"HTTP/1.1 500 Internal Server Error"_s),
         {100 * 1024 * 1024}},
        {"unusual reason phrase, read one character per byte",
         withBody("HTTP/1.1 404 Nic tu nen\xED  ani tady\r\n", "nikde"),
         failure(u"HTTP/1.1 404 Nic tu není  ani tady"_s)},
        {"bare line feeds", "HTTP/1.1 418 Konvice\nContent-Length: 0\n\n",
         failure(u"HTTP/1.1 418 Konvice"_s)},
        {"after an interim response",
         "HTTP/1.1 100 Continue\r\n\r\n" + withBody("HTTP/1.1 403 Zakazano\r\n", ""),
         failure(u"HTTP/1.1 403 Zakazano"_s)},

        // A reply that ends before it is complete, or is no HTTP reply at all, fails with the
        // kind of error.
        {"closed without a reply", "", failure(NoReply)},
        {"body cut short", ok + "Content-Length: 10\r\n\r\nabc", failure(ClosedEarly)},
        {"connection reset within the body",
         ok + "Content-Length: 10\r\n\r\nabc",
         failure(Reset),
         {},
         Ending::Reset},
        {"headers cut off within a line", ok + "Content-Type: text/pl", failure(ClosedEarly)},
        {"headers cut off after the status line", ok, failure(ClosedEarly)},
        {"headers cut off after an interim response", "HTTP/1.1 100 Continue\r\n\r\n" + plain,
         failure(ClosedEarly)},
        {"headers of a failure reply cut off", "HTTP/1.1 404 Not Found\r\nContent-Ty",
         failure(ClosedEarly)},
        {"no status line", "HELLO\r\n\r\n", failure(NotHttp)},
        {"a bare body", "Konec hry\r\n", failure(NotHttp)},
        {"a header line without a colon", ok + "Konec hry\r\n\r\n", failure(NotHttp)},
        {"a 10 MiB header line",
         ok + "X-Filler: " + std::string(10 * 1024 * 1024, 'x') + "\r\n\r\n", failure(LongHeader)},

        // A success body past 16 MiB fails, and the transfer stops there.
        {"a body of 16 MiB and one byte",
         ok + "Content-Length: 16777217\r\n\r\n",
         failure(BodyTooLong),
         {SixteenMiB + 1}},
        {"a chunked body without end",
         ok + "Transfer-Encoding: chunked\r\n\r\n",
         failure(BodyTooLong),
         {EndlessBody, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row, as it takes a single connection. Its destructor joins the
        // thread at the end of the round, so no two rows overlap.
        RawServer server(c.reply, c.letters, c.ending);
        expectOutcome(startUrl(Host, server.port()), c.expected, placeOf(server.port()));
    }
}

TEST(CurlTransport, ConnectionErrorsNameTheirKindTheHostAndThePort)
{
    {
        SCOPED_TRACE("connection refused");
        const LoopbackSocket nobodyListens;
        expectOutcome(startUrl(Host, nobodyListens.port()), failure(Refused),
                      placeOf(nobodyListens.port()));
    }
    {
        SCOPED_TRACE("name not resolved");
        // The top-level domain .invalid is reserved and belongs to no real host, so the lookup has
        // to fail.
        expectOutcome(startUrl(u"poklady.invalid"_s, 8080), failure(NotResolved),
                      u"poklady.invalid na portu 8080"_s);
    }
    {
        SCOPED_TRACE("no port: HTTP's own");
        expectOutcome(u"http://poklady.invalid/start"_s, failure(NotResolved),
                      u"poklady.invalid na portu 80"_s);
    }
    {
        // libcurl finds a host where QUrl finds none: the URL itself names the place.
        SCOPED_TRACE("no host");
        const LoopbackSocket nobodyListens;
        const QString url =
            u"http:///127.0.0.1:"_s + QString::number(nobodyListens.port()) + u"/start"_s;
        // The place is the whole URL in Czech quotation marks here, not a host and port, and it
        // goes into the same Refused text.
        expectOutcome(url, failure(Refused), u"„"_s + url + u"“"_s);
    }
    {
        // A link-local address without its interface is refused by the system itself, for a
        // reason that has no Czech text.
        SCOPED_TRACE("libcurl's own reason");
        // The wording after the prefix comes from libcurl, so the test asks just for the fixed
        // Czech beginning and for the address somewhere in the rest.
        try {
            CurlTransport().get(u"http://[fe80::1]:80/start"_s);
            ADD_FAILURE() << "the request succeeded";
        } catch (const Failure &failure) {
            const QString prefix = u"Nelze se připojit k serveru fe80::1 na portu 80: "_s;
            EXPECT_TRUE(failure.text().startsWith(prefix)) << failure.text().toStdString();
            EXPECT_TRUE(failure.text().mid(prefix.size()).contains(u"fe80::1"_s))
                << failure.text().toStdString();
        }
    }
}

TEST(CurlTransport, RefusesEverythingButPlainHttp)
{
    // Were any of these fetched, the failure would be of another kind or none at all.
    const LoopbackSocket nobodyListens;
    const QString port = QString::number(nobodyListens.port());
    // The last three rows give startUrl() a host that is more than a host name, or an empty one.
    // The URLs are built outside expectOutcome(), so the refusal they expect has to come from
    // get().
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
        // BadAddress quotes the URL in full, so the URL itself is passed as the place.
        expectOutcome(url, failure(BadAddress), url);
    }
}

namespace {

// Answers every GET with "ok" and counts the connections the requests came on.
class ConnectionCounter
{
public:
    // The server closes a connection after this many requests on it, which forces even a client
    // that keeps connections to open a new one.
    explicit ConnectionCounter(std::size_t requestsPerConnection)
        : m_serving([this, requestsPerConnection](httplib::Server &server) {
              server.set_keep_alive_max_count(requestsPerConnection);
              server.Get(".*",
                         [this](const httplib::Request &request, httplib::Response &response) {
                             {
                                 const std::lock_guard lock(m_mutex);
                                 // A connection keeps its client port for its whole life, so
                                 // requests that share a port came on the same connection.
                                 m_ports.push_back(request.remote_port);
                             }
                             response.set_content("ok", "text/plain");
                         });
          })
    {}

    std::int32_t port() const { return m_serving.port(); }

    // Counts the distinct ports. std::unique() drops only neighbours that are equal, hence the
    // sort, and both work on a copy so that the record keeps its order. Ports 5, 9, 5 become 5, 5,
    // 9 and count as 2.
    std::size_t connections() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<int> ports = m_ports;
        std::sort(ports.begin(), ports.end());
        return static_cast<std::size_t>(std::unique(ports.begin(), ports.end()) - ports.begin());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_ports;
    // Last, so that it is destroyed first and no handler runs once the mutex and the ports are
    // gone.
    ServerThread m_serving;
};

// Answers each connection's first request as if it stayed open (HTTP/1.1, no
// "Connection: close"), then closes it unannounced.
class ClosesAfterEachReply
{
public:
    ClosesAfterEachReply()
    {
        if (listen(m_listener.fd(), 8) != 0)
            throw std::runtime_error("the test server cannot listen");
        m_thread = std::thread([this] {
            // Connections are served one after another, and the thread ends after the last of
            // them.
            for (int i = 0; i < Connections; ++i) {
                const int client = accept(m_listener.fd(), nullptr, nullptr);
                if (client < 0)
                    return;
                std::string request;
                char buffer[1024];
                // The request is read to its end before the close, as in RawServer, so that the
                // client meets a plain close and not a reset.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                // The Content-Length lets the client complete the reply before the close, so it
                // has no reason to think that the connection is finished.
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                close(client);
            }
        });
    }

    // Shutting the listener down wakes accept() when fewer clients came than the loop waits for;
    // join() would otherwise hang.
    ~ClosesAfterEachReply()
    {
        shutdown(m_listener.fd(), SHUT_RDWR);
        m_thread.join();
    }

    // The test makes exactly this many requests. One more would be queued by the system and left
    // unanswered, and the transport used there has no timeout to end the wait.
    static constexpr int Connections = 3;

    std::int32_t port() const { return m_listener.port(); }

private:
    LoopbackSocket m_listener;
    std::thread m_thread;
};

} // namespace

TEST(CurlTransport, KeepsOneConnectionOnlyWhenAskedAndReconnectsWhenTheServerClosesIt)
{
    // Seven requests to a server that closes after three on a connection: a client that keeps it
    // needs 3 + 3 + 1, so 3 connections, and one that does not needs 7. An empty settings field
    // selects the default constructor.
    const struct
    {
        const char *name;
        std::optional<CurlTransportSettings> settings;
        std::size_t connections;
    } cases[] = {
        {"the window's transport: a new connection for every request", std::nullopt, 7},
        {"a new connection for every request", CurlTransportSettings{std::nullopt, false}, 7},
        {"one connection for as many requests as the server serves on it",
         CurlTransportSettings{std::nullopt, true}, 3},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const ConnectionCounter server(3);
        CurlTransport transport = row.settings ? CurlTransport(*row.settings) : CurlTransport();
        for (int i = 0; i < 7; ++i)
            ASSERT_EQ(transport.get(startUrl(Host, server.port())).bytes, "ok") << i;
        EXPECT_EQ(server.connections(), row.connections);
    }

    const ClosesAfterEachReply closing;
    CurlTransport transport({std::nullopt, true});
    // From the second request on, the kept connection is one that the server closes, and get() has
    // to open another instead of failing.
    for (int i = 0; i < ClosesAfterEachReply::Connections; ++i)
        EXPECT_EQ(transport.get(startUrl(Host, closing.port())).bytes, "ok") << i;
}

TEST(CurlTransport, AKeptConnectionsNextRequestKeepsNothingOfAFailedOne)
{
    // The handler refers to both variables from the server's threads. They are declared before the
    // server so that they outlive it.
    std::mutex mutex;
    int served = 0;
    const ServerThread server([&](httplib::Server &http) {
        http.Get(".*", [&](const httplib::Request &, httplib::Response &response) {
            const std::lock_guard lock(mutex);
            // The first request gets the failure reply, later ones the success.
            if (served++ == 0) {
                response.status = 404;
                response.set_content("Chyba: nic tu neni", "text/plain");
            } else {
                response.set_content("ok", "text/plain");
            }
        });
    });
    CurlTransport transport({std::nullopt, true});
    try {
        transport.get(startUrl(Host, server.port()));
        ADD_FAILURE() << "the failure reply passed";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.text(), u"HTTP/1.1 404 Not Found"_s);
    }
    // Neither the 404 status nor its body may show up here, although the same transport made both
    // requests.
    EXPECT_EQ(transport.get(startUrl(Host, server.port())).bytes, "ok");
}

TEST(CurlTransport, WithoutATimeoutASlowReplyIsAwaited)
{
    const ServerThread server([](httplib::Server &http) {
        http.Get(".*", [](const httplib::Request &, httplib::Response &response) {
            // Longer than the one-second timeout of the next test. It shows that no limit below
            // 1.5 seconds applies by default, not that there is none at all.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("ok", "text/plain");
        });
    });
    CurlTransport transport;
    EXPECT_EQ(transport.get(startUrl(Host, server.port())).bytes, "ok");
}

TEST(CurlTransport, WithATimeoutASilentServerFailsTheRequestButNotTheConnection)
{
    // The system accepts the connections; nothing ever reads or answers.
    const LoopbackSocket silent;
    // Nothing calls accept(), so connections stay in this queue. Its length of 8 leaves room for
    // those of connect() and get() in both rounds.
    ASSERT_EQ(listen(silent.fd(), 8), 0);
    for (const bool keepAlive : {false, true}) {
        SCOPED_TRACE(keepAlive ? "kept alive" : "one connection a request");
        CurlTransport transport({std::chrono::seconds(1), keepAlive});
        // connect() waits for no reply, so the server's silence must not fail it.
        EXPECT_NO_THROW(transport.connect(startUrl(Host, silent.port())));
        try {
            transport.get(startUrl(Host, silent.port()));
            ADD_FAILURE() << "a reply came";
        } catch (const Failure &failure) {
            // The "1 s" in the text is the timeout given to the transport above; the two have to
            // change together.
            EXPECT_EQ(failure.text(),
                      u"Server "_s + placeOf(silent.port()) + u" neodpověděl do 1 s"_s);
        }
    }
}

TEST(CurlTransport, ConnectingAloneFailsAsARequestWould)
{
    const LoopbackSocket nobodyListens;
    // The refusal must read the same with the default settings and with a timeout on a kept
    // connection.
    for (const CurlTransportSettings &settings :
         {CurlTransportSettings{}, CurlTransportSettings{std::chrono::seconds(1), true}}) {
        try {
            CurlTransport(settings).connect(startUrl(Host, nobodyListens.port()));
            ADD_FAILURE() << "connected";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.text(),
                      QString(Refused).replace(u"%1"_s, placeOf(nobodyListens.port())));
        }
    }
}
