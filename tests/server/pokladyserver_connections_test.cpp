#include "support/rawclient.h"
#include "support/serverprocess.h"
#include "support/slowclients.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString Server = QStringLiteral(POKLADY_SERVER);

std::string request(const std::string &line, const std::string &headers = {})
{
    return line + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

const std::string Start = request("GET /start HTTP/1.1");
const std::string LastStart = request("GET /start HTTP/1.1", "Connection: close\r\n");

// The next game's id, as a fresh /start shows it: what the requests before it started.
std::string nextGameId(const ServerProcess &server)
{
    const std::string received = exchange(server.port(), LastStart);
    const std::size_t body = received.find("\r\n\r\n");
    if (body == std::string::npos)
        return {};
    return received.substr(body + 4, received.find('\n', body + 4) - body - 4);
}

struct ExchangeCase
{
    const char *name;
    std::string bytes;
    const char *replyStart;
    int replies;
    const char *nextGameId;
};

TEST(PokladyServerConnections, AnswersTheRequestsOfAConnectionInTurnUpToFive)
{
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += Start;
    const ExchangeCase cases[] = {
        {"two requests in one write", Start + LastStart, "HTTP/1.1 200 OK\r\n", 2, "3"},
        {"six requests in one write", six, "HTTP/1.1 200 OK\r\n", 5, "6"},
        {"HTTP/1.0, which keeps no connection", "GET /start HTTP/1.0\r\n\r\n" + Start,
         "HTTP/1.0 200 OK\r\n", 0, "2"},
        {"a target in absolute form",
         request("GET http://127.0.0.1:1/start HTTP/1.1", "Connection: close\r\n"),
         "HTTP/1.1 200 OK\r\n", 1, "2"},
        {"a method that HTTP does not know", request("POKLAD /start HTTP/1.1") + Start,
         "HTTP/1.1 501 Not Implemented\r\n", 2, "2"},
    };
    for (const ExchangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(Server, {"--quiet"});
        ASSERT_FALSE(server.address().isEmpty());
        const std::string received = exchange(server.port(), c.bytes);
        EXPECT_TRUE(received.starts_with(c.replyStart)) << received.substr(0, 200);
        EXPECT_EQ(replyCount(received), c.replies);
        EXPECT_EQ(nextGameId(server), c.nextGameId);
    }
}

TEST(PokladyServerConnections, EndsTheLastReplyOfAConnectionAtOnceAndHeadRepliesWithoutBody)
{
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    // The client keeps its side open: the end of the reply must come from the server at once,
    // not when the server gives up waiting for the client.
    const int socket = connectTo(server.port());
    ASSERT_TRUE(sendOn(socket, LastStart));
    EXPECT_EQ(replyCount(receiveUntilEnd(socket, 1000ms)), 1);
    EXPECT_TRUE(endsWithin(socket, 0ms));
    close(socket);

    const std::string head =
        exchange(server.port(), request("HEAD /start HTTP/1.1", "Connection: close\r\n"));
    EXPECT_TRUE(head.starts_with("HTTP/1.1 405 ")) << head;
    EXPECT_NE(head.find("Content-Length: 23\r\n"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
}

// A connection's waits: five seconds for a request to begin, ten for its line and headers.
TEST(PokladyServerConnections, EndsAnIdleConnectionAfterFiveSecondsAndASlowHeadAfterTen)
{
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    const int idle = connectTo(server.port());
    const int served = connectTo(server.port());
    ASSERT_TRUE(sendOn(served, Start));
    ASSERT_FALSE(receiveUntilEnd(served, 500ms).empty());
    const int slow = connectTo(server.port());
    const std::string slowHead = "GET /start HTTP/1.1\r\nX-Dal: " + std::string(100, 'x');
    const auto start = std::chrono::steady_clock::now();
    const auto dripUntil = [&](std::chrono::seconds until) {
        for (std::size_t sent = 0; std::chrono::steady_clock::now() - start < until; ++sent) {
            sendOn(slow, slowHead.substr(sent % slowHead.size(), 1));
            std::this_thread::sleep_for(250ms);
        }
    };
    dripUntil(3s);
    EXPECT_FALSE(endsWithin(idle, 0ms));
    EXPECT_FALSE(endsWithin(served, 0ms));
    EXPECT_FALSE(endsWithin(slow, 0ms));
    dripUntil(8s);
    EXPECT_TRUE(endsWithin(idle, 0ms));
    EXPECT_TRUE(endsWithin(served, 0ms));
    EXPECT_FALSE(endsWithin(slow, 0ms));
    EXPECT_TRUE(endsWithin(slow, 8s));
    for (const int socket : {idle, served, slow})
        close(socket);
}

// With one loop and 100 open files, 32 descriptors and 3 for the loop stay spare.
constexpr int OneLoopBound = 65;

// Each new connection beyond the bound closes the one waiting longest for a request, of those
// that never completed one, whether silent or sending its head; one that did is kept.
TEST(PokladyServerConnections, MakesRoomByClosingTheFreshConnectionWaitingLongest)
{
    ServerProcess server(Server, {"--quiet"}, {.processors = 1, .openFiles = 100});
    ASSERT_FALSE(server.address().isEmpty());
    std::vector<int> open;
    open.push_back(connectTo(server.port()));
    ASSERT_TRUE(sendOn(open.back(), Start));
    ASSERT_FALSE(receiveUntilEnd(open.back(), 500ms).empty());
    open.push_back(connectTo(server.port()));
    ASSERT_TRUE(sendOn(open.back(), "GET /start HTTP/1.1\r\n"));
    while (open.size() < OneLoopBound)
        open.push_back(connectTo(server.port()));

    // Each probe completes a request and stays open, so that the count stays at the bound.
    std::vector<int> probes;
    for (const std::size_t closedFirst : {1, 2}) {
        SCOPED_TRACE(closedFirst);
        probes.push_back(connectTo(server.port()));
        ASSERT_TRUE(sendOn(probes.back(), Start));
        EXPECT_TRUE(receiveUntilEnd(probes.back(), 500ms).starts_with("HTTP/1.1 200 OK\r\n"));
        EXPECT_TRUE(endsWithin(open[closedFirst], 2000ms));
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (i == 0 || i > closedFirst) {
                EXPECT_FALSE(endsWithin(open[i], 0ms)) << "connection " << i;
            }
        }
        for (const int probe : probes)
            EXPECT_FALSE(endsWithin(probe, 0ms));
    }
    for (const int socket : probes)
        close(socket);
    for (const int socket : open)
        close(socket);
}

// With two loops and 100 open files, 62 connections, 31 on each loop.
TEST(PokladyServerConnections, SharesTheConnectionsAmongItsLoops)
{
    ServerProcess server(Server, {"--quiet"}, {.processors = 2, .openFiles = 100});
    ASSERT_FALSE(server.address().isEmpty());
    std::vector<int> open;
    while (open.size() < 50)
        open.push_back(connectTo(server.port()));
    EXPECT_TRUE(exchange(server.port(), LastStart).starts_with("HTTP/1.1 200 OK\r\n"));
    for (std::size_t i = 0; i < open.size(); ++i)
        EXPECT_FALSE(endsWithin(open[i], i == 0 ? 500ms : 0ms)) << "connection " << i;
    for (const int socket : open)
        close(socket);
}

// A normal client's request on a new connection, answered or not within a few seconds.
bool answeredSoon(const ServerProcess &server)
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(3);
    client.set_read_timeout(3);
    const auto start = client.Get("/start");
    return start && start->status == 200;
}

// Opens silent connections, then one with a request; gives back how many of the silent ones
// the server has closed to make room once the request is answered.
std::size_t closedOf(const ServerProcess &server, std::size_t opened, std::size_t expected)
{
    std::vector<int> open;
    while (open.size() < opened)
        open.push_back(connectTo(server.port()));
    EXPECT_TRUE(exchange(server.port(), LastStart).starts_with("HTTP/1.1 200 OK\r\n"));
    std::size_t closed = 0;
    for (int tries = 0; tries < 40 && closed < expected; ++tries) {
        std::this_thread::sleep_for(50ms);
        closed = 0;
        for (const int socket : open)
            closed += endsWithin(socket, 0ms) ? 1 : 0;
    }
    for (const int socket : open)
        close(socket);
    return closed;
}

// The connections that the descriptors hold: the limit less 32, less 3 for each loop, at most
// 4,096, shared evenly among the loops. Eight silent ones and the request beyond them close
// nine.
TEST(PokladyServerConnections, HoldsTheConnectionsThatTheLimitOnOpenFilesLeaves)
{
    const struct
    {
        const char *name;
        int processors;
        unsigned long openFiles;
        std::size_t held;
    } cases[] = {
        {"a second loop would hold fewer than 16", 2, 69, 34},
        {"no more than 4,096", 1, 5000, 4096},
        {"two loops of 31, the second taking what the first has no room for", 2, 100, 62},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(Server, {"--quiet"},
                             {.processors = c.processors, .openFiles = c.openFiles});
        ASSERT_FALSE(server.address().isEmpty());
        EXPECT_EQ(closedOf(server, c.held + 8, 9), 9u);
    }
}

// Descriptors that the server did not open itself run out before its bound is reached: a
// waiting connection is closed for the new one rather than the new one waiting its turn.
TEST(PokladyServerConnections, ClosesAWaitingConnectionWhenItRunsOutOfDescriptors)
{
#ifdef POKLADY_SANITIZED
    // The undefined-behaviour checks open a pipe to probe memory and, without a descriptor,
    // report an object's type as invalid.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    ServerProcess server(Server, {"--quiet"}, {.processors = 1, .openFiles = 100, .heldFiles = 50});
    ASSERT_FALSE(server.address().isEmpty());
    std::vector<int> open;
    while (open.size() < 60)
        open.push_back(connectTo(server.port()));
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        EXPECT_TRUE(answeredSoon(server));
    }
    EXPECT_TRUE(endsWithin(open.front(), 0ms));
    for (const int socket : open)
        close(socket);
}

TEST(PokladyServerConnections, AnswersANormalClientWhenTheLimitOnOpenFilesIsLow)
{
    const struct
    {
        unsigned long openFiles;
        int idle;
    } cases[] = {{64, 200}, {1024, 1200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.openFiles);
        ServerProcess server(Server, {"--quiet"}, {.openFiles = c.openFiles});
        ASSERT_FALSE(server.address().isEmpty());
        const SlowClients idle(server.port(), c.idle, SlowClients::Kind::Idle);
        std::this_thread::sleep_for(1s);
        for (int request = 0; request < 5; ++request) {
            SCOPED_TRACE(request);
            EXPECT_TRUE(answeredSoon(server));
        }
    }
}

// A log that nobody reads any more must not end the server: the write fails, the server goes
// on.
TEST(PokladyServerConnections, GoesOnServingWhenTheReaderOfItsLogHasGone)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(POKLADY_SERVER, POKLADY_SERVER, "--port=0", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string address;
    for (char c = 0; read(out[0], &c, 1) == 1 && c != '\n';)
        address += c;
    close(out[0]);
    const int port = address.empty() ? 0 : std::stoi(address.substr(address.rfind(':') + 1));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(3);
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        std::this_thread::sleep_for(100ms);
        const auto reply = client.Get("/start");
        EXPECT_TRUE(reply && reply->status == 200);
    }
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace
