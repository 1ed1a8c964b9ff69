/*
 * Starts the real server program as a child process and checks it from outside: over HTTP with
 * httplib, over raw sockets where a request has to be malformed or slow, and by exit code and
 * output where the program should not serve at all. A serving test first asserts that the address
 * is not empty, since nothing can be asked before the server has said where it listens. Where a
 * body is compared with a game's text, it comes from a GameStore in the test process that has the
 * same settings and gets the same requests in the same order. Tests of refused requests end with
 * nextGameId(): "1" proves that nothing before it started a game.
 */
#include "game/replyreader.h"
#include "server/gamestore.h"
#include "server/requesthandler.h"
#include "server/serveroptions.h"
#include "support/programrun.h"
#include "support/rawclient.h"
#include "support/serverprocess.h"
#include "support/slowclients.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

// The path comes in as a macro that must expand to a string literal, because QStringLiteral builds
// its data at compile time.
const QString Server = QStringLiteral(POKLADY_SERVER);

// The client keeps the port, not the process, so it is of use only while the ServerProcess lives.
std::unique_ptr<httplib::Client> clientOf(const ServerProcess &server)
{
    return std::make_unique<httplib::Client>("127.0.0.1", server.port());
}

// The size is passed along, so a zero byte in a reply would not cut the text short.
QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TEST(PokladyServer, ServesTheGamesOfItsOptionsAsUtf8TextAtTheAddressOfItsFirstLine)
{
    ServerProcess server(Server,
                         {"--quiet", "--seed", "5", "--moves", "7", "--treasures", "3", "--rival"});
    ASSERT_FALSE(server.address().isEmpty());
    // The same values as the options, in the order seed, moves, treasures, rival. A different
    // value or an extra request to only one side would make the bodies differ.
    server::GameStore twin({5, 7, 3, true});
    const auto client = clientOf(server);

    const auto start = client->Get("/start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    EXPECT_EQ(start->get_header_value("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(start->body, server::handleRequest(twin, "/start", "").body);
    TGameState state;
    // The client's own reader must accept the body too, and the 7 shows that --moves reached the
    // game.
    EXPECT_EQ(applyReply(state, text(start->body)).outcome, ReplyOutcome::Normal);
    EXPECT_EQ(state.MovesLeft, 7);

    // Both sides get each letter, so their games stay in step. A move into a wall or off the board
    // is also answered with 200, and its text must match as well. Four letters cannot use up the
    // seven moves.
    for (const char *letter : {"L", "P", "D", "N"}) {
        SCOPED_TRACE(letter);
        const auto move = client->Get(std::string("/tah?id=1&pohyb=") + letter);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->status, 200);
        EXPECT_EQ(move->body,
                  server::handleRequest(twin, "/tah", std::string("id=1&pohyb=") + letter).body);
    }

    const auto missing = client->Get("/nic");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "Nenalezeno.\n");

    // A known path with the wrong method gives 405, not 404. The request has no body, as a body
    // would be refused with 400 before the method is looked at.
    const auto post = client->Post("/start");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->body, "Metoda není povolena.\n");
}

TEST(PokladyServer, LogsEachRequestAfterTheAddressUnlessQuiet)
{
    ServerProcess server(Server, {});
    ASSERT_FALSE(server.address().isEmpty());
    const auto client = clientOf(server);
    // A request is logged once it is answered, possibly after the client has its reply: each
    // line is awaited before the next request, so that the order is the requests' own.
    ASSERT_TRUE(client->Get("/start"));
    EXPECT_EQ(server.nextLine(), "GET /start 200");
    // The two bytes are one UTF-8 letter. The log shows them percent-encoded and keeps the query,
    // though the path alone decides the 404.
    ASSERT_TRUE(client->Get("/nic?\xc5\xbe"));
    EXPECT_EQ(server.nextLine(), "GET /nic?%C5%BE 404");
}

// The next game's id, as a fresh /start shows it: what the requests before it started.
std::string nextGameId(const ServerProcess &server)
{
    const auto start = clientOf(server)->Get("/start");
    // The id is the first line of the body. Without a reply the result is empty, which differs
    // from any id, so the caller's comparison fails instead of reading a null result.
    return start ? start->body.substr(0, start->body.find('\n')) : std::string();
}

TEST(PokladyServer, EndsARequestWhoseHeadersRunOnAndGoesOnServing)
{
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    std::string request = "GET /start HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Each header adds 51 bytes, up to 64 MiB, and the blank line that would end the headers never
    // comes. That is far more than socket buffers take in, so sending can only fail if the server
    // closes the connection midway.
    while (request.size() < 64 * 1024 * 1024)
        request += "X-Vypln: " + std::string(40, 'x') + "\r\n";
    EXPECT_FALSE(sendAll(server.port(), request));

    EXPECT_EQ(nextGameId(server), "1");
}

// Complete and valid on its own: were it read, it would add a second reply and start a game, and
// both are checked.
const std::string NextRequest = "GET /start HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Each request is followed on its connection by a request for a game, which must never be
// read: the connection ends after the first reply.
struct RefusedCase
{
    const char *name;
    std::string request;
    // Compared with the end of what was received, because the status line and headers come before
    // it.
    const char *replyBody;
};

TEST(PokladyServer, AnswersAMalformedOrOverLimitRequestWith400AndEndsItsConnection)
{
    // Stops at the first size above 16 KiB: 321 lines of 51 bytes make 16371, so one more is
    // added, giving 16422.
    const std::string manyHeaders = [] {
        std::string headers;
        while (headers.size() <= 16 * 1024)
            headers += "X-Vypln: " + std::string(40, 'x') + "\r\n";
        return headers;
    }();
    // Each request ends with its blank line, so it is refused for its content and not for being
    // incomplete. In the control code case the space after \x1b also ends the hex escape.
    const RefusedCase cases[] = {
        {"line over the limit",
         "GET /start?" + std::string(17 * 1024, 'x') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         "Chybný požadavek.\n"},
        {"headers over the limit", "GET /start HTTP/1.1\r\n" + manyHeaders + "\r\n",
         "Chybný požadavek.\n"},
        {"no version", "GET /start\r\n\r\n", "Chybný požadavek.\n"},
        {"a control code in the target", "GET /start?\x1b HTTP/1.1\r\n\r\n", "Chybný požadavek.\n"},
        {"header without a colon", "GET /start HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n",
         "Chybný požadavek.\n"},
    };
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both requests go out on one connection, so the second is already on its way when the
        // first is refused.
        const std::string received = exchange(server.port(), c.request + NextRequest);
        EXPECT_TRUE(received.starts_with("HTTP/1.1 400 ")) << received.substr(0, 200);
        EXPECT_TRUE(received.ends_with(c.replyBody)) << received.substr(0, 200);
        EXPECT_EQ(replyCount(received), 1);
    }
    EXPECT_EQ(nextGameId(server), "1");
}

TEST(PokladyServer, RefusesARequestWithABodyAndCarriesOutNothingInIt)
{
    // The body of the cases below is a whole request itself. A server that answered the head and
    // left the body unread would take it for the next request.
    const std::string move = "GET /tah?id=1&pohyb=P HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string head = "GET /start HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    char chunkSize[16];
    // Chunk sizes are hexadecimal while Content-Length is decimal: the 51 bytes of the move are
    // "33" here and "51" there.
    std::snprintf(chunkSize, sizeof chunkSize, "%zx", move.size());
    // The last case fixes the order of the checks: a POST with a body is told about the body with
    // 400, not about its method with 405.
    const RefusedCase cases[] = {
        {"a length", head + "Content-Length: " + std::to_string(move.size()) + "\r\n\r\n" + move,
         "Požadavek nesmí mít tělo.\n"},
        {"chunks",
         head + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + "\r\n" + move + "\r\n0\r\n\r\n",
         "Požadavek nesmí mít tělo.\n"},
        {"a length of one byte", head + "Content-Length: 1\r\n\r\nG",
         "Požadavek nesmí mít tělo.\n"},
        {"a length on a request of another method",
         "POST /start HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
             std::to_string(move.size()) + "\r\n\r\n" + move,
         "Požadavek nesmí mít tělo.\n"},
    };
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string received = exchange(server.port(), c.request + NextRequest);
        EXPECT_TRUE(received.starts_with("HTTP/1.1 400 ")) << received.substr(0, 200);
        EXPECT_NE(received.find("Connection: close\r\n"), std::string::npos);
        EXPECT_TRUE(received.ends_with(c.replyBody)) << received.substr(0, 200);
        EXPECT_EQ(replyCount(received), 1);
    }
    // The heads ask for /start too, so "1" shows that neither they nor the requests behind them
    // were carried out.
    EXPECT_EQ(nextGameId(server), "1");
}

TEST(PokladyServer, AnswersTheWholeReplyWhateverRangesAreAskedFor)
{
    // Two thousand ranges, each asking for the first byte alone.
    std::string ranges = "bytes=0-0";
    for (int i = 1; i < 2000; ++i)
        ranges += ",0-0";
    ServerProcess server(Server, {"--quiet", "--seed", "3"});
    ASSERT_FALSE(server.address().isEmpty());
    // Only the seed is given to the server, so 100 moves, 10 treasures and no rival must be its
    // defaults.
    server::GameStore twin({3, 100, 10, false});

    const auto start = clientOf(server)->Get("/start", {{"Range", ranges}});
    ASSERT_TRUE(start);
    // A range that was honoured would give 206 and a part of the body.
    EXPECT_EQ(start->status, 200);
    EXPECT_FALSE(start->has_header("Content-Range"));
    EXPECT_EQ(start->body, server::handleRequest(twin, "/start", "").body);
}

// Nothing reads the server's output between nextLine() calls, so that its pipe fills.
TEST(PokladyServer, DropsLogLinesRatherThanWaitForAReaderAndCountsThem)
{
    // A log line is 263 characters and a line end, so 30,000 of them make about 7.9 million bytes,
    // far beyond what a pipe holds.
    constexpr int Requests = 30'000;
    const std::string target = "/nic/" + std::string(250, 'x');
    ServerProcess server(Server, {});
    ASSERT_FALSE(server.address().isEmpty());
    const auto client = clientOf(server);
    // A server stuck on writing its log would stop answering, and this limit turns that into a
    // failed request.
    client->set_read_timeout(5);
    for (int i = 0; i < Requests; ++i)
        ASSERT_TRUE(client->Get(target)) << "request " << i;

    int logged = 0;
    long dropped = 0;
    // A line is either a count of dropped lines or the log of one request. From "Vynecháno řádků:
    // 12" the part two bytes after the colon is read, which gives 12.
    const auto count = [&](const QByteArray &line) {
        if (line.startsWith("Vynecháno řádků: "))
            dropped += line.mid(line.indexOf(':') + 2).toLong();
        else if (line.toStdString() == "GET " + target + " 404")
            ++logged;
        else
            ADD_FAILURE() << line.toStdString();
    };
    // What the server kept comes out once read; the next line tells what it dropped.
    for (QByteArray line = server.nextLine(); !line.isEmpty(); line = server.nextLine(1000))
        count(line);
    ASSERT_TRUE(client->Get("/posledni"));
    // Ends at the last request's own line, which is not counted, so the sum stays at the 30,000.
    // An empty line means that nothing came, and the assertion then stops the loop.
    for (QByteArray line = server.nextLine(); line != "GET /posledni 404";
         line = server.nextLine()) {
        ASSERT_FALSE(line.isEmpty());
        count(line);
    }
    // Without a single dropped line the test would show nothing about dropping.
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(logged + dropped, Requests);
}

// A normal client's request on a new connection, answered or not within a few seconds.
bool answeredSoon(const ServerProcess &server)
{
    httplib::Client client("127.0.0.1", server.port());
    // Connecting and reading are limited separately, so a server that accepts but stays silent
    // fails as well as one that does not accept.
    client.set_connection_timeout(3);
    client.set_read_timeout(3);
    const auto start = client.Get("/start");
    return start && start->status == 200;
}

std::size_t openFileLimit()
{
    // Zeroed first, so that a failed getrlimit() yields 0 and the caller skips its test. The hard
    // limit is returned, the most to which a process may raise its soft limit without privileges.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_max;
}

TEST(PokladyServer, AnswersANormalClientWhileSlowClientsHoldConnectionsAndEndsThemInTenSeconds)
{
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    const SlowClients slow(server.port(), 200, SlowClients::Kind::Slow);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (int request = 0; request < 5; ++request) {
        SCOPED_TRACE(request);
        EXPECT_TRUE(answeredSoon(server));
    }
    // All 200 must still be connected, or the answers above would not have been given while they
    // held connections.
    EXPECT_EQ(slow.ended(), 0);
    // Waits past the ten seconds to allow for a busy machine, and stops early once all have ended.
    // The steady clock is not moved by changes of the system time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (slow.ended() < 200 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(slow.ended(), 200);
}

TEST(PokladyServer, AnswersANormalClientWhileIdleClientsHoldConnections)
{
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    const SlowClients idle(server.port(), 2000, SlowClients::Kind::Idle);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int request = 0; request < 5; ++request) {
        SCOPED_TRACE(request);
        EXPECT_TRUE(answeredSoon(server));
    }
}

// Beyond its bound of open connections the server closes the longest idle ones rather than
// turn new clients away.
TEST(PokladyServer, ClosesTheLongestIdleConnectionsFirstWhenConnectionsRunShort)
{
    // Has to stay above the server's bound on open connections, or nothing would be closed.
    constexpr int Connections = 4200;
    // Each connection takes a file descriptor, and the 100 leave room for other open files.
    if (openFileLimit() < Connections + 100)
        GTEST_SKIP() << "the limit on open files is too low";
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    const SlowClients idle(server.port(), Connections, SlowClients::Kind::Idle);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(answeredSoon(server));
    // The new client was answered because at least one idle connection made way for it.
    EXPECT_GT(idle.ended(), 0);
}

TEST(PokladyServer, PrintsTheCzechUsageForHelp)
{
    const ProgramRun run = runProgram(Server, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Asked for, the usage goes to standard output with exit code 0; after a bad option it goes to
    // standard error with code 2.
    EXPECT_EQ(run.out.toStdString(), server::usageText());
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(PokladyServer, ExitsWithTwoAReasonAndTheUsageOnABadOption)
{
    struct Case
    {
        QStringList arguments;
        const char *reason;
    };
    const Case cases[] = {
        {{"--port", "x"}, "Neplatná hodnota volby --port: x (povoleno 0 až 65535)."},
        {{"--host", "127.0.0.1 x"},
         "Neplatná hodnota volby --host: 127.0.0.1 x (IP adresa nebo jméno počítače)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        const ProgramRun run = runProgram(Server, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        // The reason comes first, then a blank line, then the same usage text as for --help.
        EXPECT_EQ(run.err.toStdString(), std::string(c.reason) + "\n\n" + server::usageText());
    }
}

TEST(PokladyServer, ExitsWithOneAndSaysWhyWhenItCannotListen)
{
    // Holds its port until the test ends, so that the first row below finds it taken.
    ServerProcess first(Server, {"--quiet"});
    ASSERT_FALSE(first.address().isEmpty());
    const QString taken = QString::number(first.port());
    const struct
    {
        QString host;
        QString port;
        QByteArray error;
    } cases[] = {
        {"127.0.0.1", taken,
         "Nelze naslouchat na " + first.address() + ": port " + taken.toUtf8() + " je obsazený.\n"},
        // TEST-NET-1, which no machine of ours holds.
        {"192.0.2.1", "8080",
         "Nelze naslouchat na http://192.0.2.1:8080: adresa 192.0.2.1 nepatří tomuto "
         "počítači.\n"},
        // Well formed, but a name that no resolver knows (RFC 2606).
        {"neexistuje.invalid", "8080",
         "Nelze naslouchat na http://neexistuje.invalid:8080: „neexistuje.invalid“ není platná "
         "adresa.\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.host.toStdString());
        const ProgramRun run =
            runProgram(Server, {"--quiet", "--host", row.host, "--port", row.port});
        // These options are well formed, so the exit code is 1 and no usage follows the reason,
        // unlike for a bad option.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err, row.error);
    }
}

} // namespace
