#include "game/replyreader.h"
#include "server/gamestore.h"
#include "server/requesthandler.h"
#include "server/serveroptions.h"
#include "support/programrun.h"
#include "support/serverprocess.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

const QString Server = QStringLiteral(POKLADY_SERVER);

std::unique_ptr<httplib::Client> clientOf(const ServerProcess &server)
{
    return std::make_unique<httplib::Client>("127.0.0.1", server.port());
}

QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TEST(PokladyServer, ServesTheGamesOfItsOptionsAsUtf8TextAtTheAddressOfItsFirstLine)
{
    ServerProcess server(Server,
                         {"--quiet", "--seed", "5", "--moves", "7", "--treasures", "3", "--rival"});
    ASSERT_FALSE(server.address().isEmpty());
    server::GameStore twin({5, 7, 3, true});
    const auto client = clientOf(server);

    const auto start = client->Get("/start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    EXPECT_EQ(start->get_header_value("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(start->body, server::handleRequest(twin, "/start", "").body);
    TGameState state;
    EXPECT_EQ(applyReply(state, text(start->body)).outcome, ReplyOutcome::Normal);
    EXPECT_EQ(state.MovesLeft, 7);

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
    ASSERT_TRUE(client->Get("/nic?\x1b"));
    EXPECT_EQ(server.nextLine(), "GET /nic?%1B 404");
}

// Sends the bytes to the port on a connection of its own; false when the server ended the
// connection before it took them all.
bool sendAll(int port, const std::string &bytes)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool sent = connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    for (std::size_t offset = 0; sent && offset < bytes.size();) {
        const ssize_t count =
            send(socket, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        sent = count > 0;
        offset += sent ? static_cast<std::size_t>(count) : 0;
    }
    close(socket);
    return sent;
}

TEST(PokladyServer, EndsARequestWhoseHeadersRunOnAndGoesOnServing)
{
    ServerProcess server(Server, {"--quiet"});
    ASSERT_FALSE(server.address().isEmpty());
    std::string request = "GET /start HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    while (request.size() < 64 * 1024 * 1024)
        request += "X-Vypln: " + std::string(40, 'x') + "\r\n";
    EXPECT_FALSE(sendAll(server.port(), request));

    const auto start = clientOf(server)->Get("/start");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->body.starts_with("1\n")) << start->body;
}

TEST(PokladyServer, PrintsTheCzechUsageForHelp)
{
    const ProgramRun run = runProgram(Server, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), server::usageText());
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(PokladyServer, ExitsWithTwoAReasonAndTheUsageOnABadOption)
{
    const ProgramRun run = runProgram(Server, {"--port", "x"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.toStdString(),
              "Neplatná hodnota volby --port: x (povoleno 0 až 65535).\n\n" + server::usageText());
}

TEST(PokladyServer, ExitsWithOneAndSaysWhyWhenItCannotListen)
{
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
        {"300.1.1.1", "8080",
         "Nelze naslouchat na http://300.1.1.1:8080: „300.1.1.1“ není platná adresa.\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.host.toStdString());
        const ProgramRun run =
            runProgram(Server, {"--quiet", "--host", row.host, "--port", row.port});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err, row.error);
    }
}

} // namespace
