#include "game/replyreader.h"
#include "server/gamestore.h"
#include "server/requesthandler.h"
#include "server/serveroptions.h"

#include <QByteArray>
#include <QProcess>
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

constexpr int Timeout = 10000; // ms

// A poklady-server process on 127.0.0.1, stopped at destruction.
class ServerProcess
{
public:
    explicit ServerProcess(QStringList arguments)
    {
        arguments << QStringLiteral("--port") << QStringLiteral("0");
        m_process.start(QStringLiteral(POKLADY_SERVER), arguments);
        if (!m_process.waitForStarted(Timeout))
            return;
        const QByteArray line = nextLine();
        if (!line.startsWith("http://127.0.0.1:"))
            return;
        m_address = line.toStdString();
        m_port = line.mid(line.lastIndexOf(':') + 1).toInt();
    }

    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(Timeout))
            m_process.kill();
        m_process.waitForFinished(Timeout);
    }

    const std::string &address() const { return m_address; }
    int port() const { return m_port; }
    std::unique_ptr<httplib::Client> client() const
    {
        return std::make_unique<httplib::Client>("127.0.0.1", m_port);
    }

    // The next line of standard output without its line break; empty after the time limit.
    QByteArray nextLine()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(Timeout))
                return {};
        return m_process.readLine().chopped(1);
    }

private:
    QProcess m_process;
    std::string m_address;
    int m_port = 0;
};

struct Finished
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished runToEnd(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(POKLADY_SERVER), arguments);
    EXPECT_TRUE(process.waitForFinished(Timeout));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TEST(PokladyServer, ServesTheGamesOfItsOptionsAsUtf8TextAtTheAddressOfItsFirstLine)
{
    ServerProcess server({"--quiet", "--seed", "5", "--moves", "7", "--treasures", "3", "--rival"});
    ASSERT_FALSE(server.address().empty());
    server::GameStore twin({5, 7, 3, true});
    const auto client = server.client();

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
    ServerProcess server({});
    ASSERT_FALSE(server.address().empty());
    const auto client = server.client();
    ASSERT_TRUE(client->Get("/start"));
    ASSERT_TRUE(client->Get("/nic?\x1b"));
    EXPECT_EQ(server.nextLine(), "GET /start 200");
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
    ServerProcess server({"--quiet"});
    ASSERT_FALSE(server.address().empty());
    std::string request = "GET /start HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    while (request.size() < 64 * 1024 * 1024)
        request += "X-Vypln: " + std::string(40, 'x') + "\r\n";
    EXPECT_FALSE(sendAll(server.port(), request));

    const auto start = server.client()->Get("/start");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->body.starts_with("1\n")) << start->body;
}

TEST(PokladyServer, PrintsTheCzechUsageForHelp)
{
    const Finished run = runToEnd({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), server::usageText());
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(PokladyServer, ExitsWithTwoAndAReasonOnABadOption)
{
    const Finished run = runToEnd({"--port", "x"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.toStdString(),
              "poklady-server: Neplatná hodnota volby --port: x (povoleno 0 až 65535).\n"
              "Nápověda: poklady-server --help\n");
}

TEST(PokladyServer, ExitsWithOneWhenItCannotListen)
{
    ServerProcess first({"--quiet"});
    ASSERT_FALSE(first.address().empty());
    const Finished run = runToEnd({"--quiet", "--port", QString::number(first.port())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.toStdString(),
              "poklady-server: nelze naslouchat na " + first.address() + "\n");
}

} // namespace
