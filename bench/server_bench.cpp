// Requests per second that poklady-server answers on loopback to 16 concurrent clients, beside
// a bare cpp-httplib server that answers every request with one fixed game reply, both driven
// by the same load in the same run. Clients play as the game client does: one game after
// another, a move per request, each request on a new connection; a second figure keeps
// connections alive. Rounds alternate between the servers so that both see the same machine.
// Then a normal client's worst wait while slow or idle clients hold connections open.
// An argument names another poklady-server binary to measure, such as an older build.
#include "support/serverthread.h"
#include "support/slowclients.h"

#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

constexpr int Clients = 16;
constexpr int Rounds = 3;
constexpr auto RoundTime = std::chrono::seconds(2);

// A first reply as poklady-server writes it.
const std::string FixedReply = "1\n100\n"
                               "24..XX........XX30..\n"
                               "XX..........XX....XX\n"
                               ".. 9..--......XX..XX\n"
                               "..XXXX..XXXX........\n"
                               "30..XX............XX\n"
                               "....XX............12\n"
                               "XX..XX..............\n"
                               "....XX....1210..++..\n"
                               "....XX....182529....\n"
                               "........XX....XX..XX\n"
                               "9 8 0 0\n";

// The bare server answers every request with the fixed reply, as fast as cpp-httplib can.
void setUpBareServer(httplib::Server &server)
{
    server.set_tcp_nodelay(true); // as poklady-server
    server.set_pre_routing_handler([](const httplib::Request &, httplib::Response &response) {
        response.set_content(FixedReply, "text/plain; charset=UTF-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}

// poklady-server as a child process on a free port, ended at destruction.
class GameServerProcess
{
public:
    explicit GameServerProcess(const char *path)
    {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = path;
        char quiet[] = "--quiet";
        char port[] = "--port=0";
        char seed[] = "--seed=1";
        char *arguments[] = {program.data(), quiet, port, seed, nullptr};
        const int failed =
            posix_spawn(&m_pid, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (failed != 0)
            throw std::runtime_error("poklady-server does not start");

        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        m_port = std::stoi(line.substr(line.rfind(':') + 1));
    }

    ~GameServerProcess()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

    int port() const { return m_port; }

    // The server's resident memory.
    double residentMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("VmRSS:"))
                return std::stod(line.substr(6)) / 1024;
        return 0;
    }

private:
    pid_t m_pid = 0;
    int m_port = 0;
};

struct Load
{
    long requests = 0;
    long failed = 0;
    double seconds = 0;

    double rate() const { return static_cast<double>(requests) / seconds; }
};

// One client: starts a game, moves round a small square until the game ends, starts the next.
void playUntil(int port, bool keepAlive, std::chrono::steady_clock::time_point end,
               std::atomic<long> &requests, std::atomic<long> &failed)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(keepAlive);
    client.set_tcp_nodelay(true);
    const char *const letters[] = {"P", "D", "L", "N"};
    std::string gameId;
    long done = 0;
    long failures = 0;
    for (int move = 0; std::chrono::steady_clock::now() < end; ++move) {
        const std::string path =
            gameId.empty() ? "/start" : "/tah?id=" + gameId + "&pohyb=" + letters[move % 4];
        const auto reply = client.Get(path);
        ++done;
        if (!reply || reply->status != 200 || reply->body.empty()) {
            ++failures;
            gameId.clear();
            continue;
        }
        if (gameId.empty() || reply->body.starts_with("Konec hry"))
            gameId = reply->body.starts_with("Konec hry")
                         ? std::string()
                         : reply->body.substr(0, reply->body.find('\n'));
    }
    requests += done;
    failed += failures;
}

Load measure(int port, bool keepAlive)
{
    std::atomic<long> requests = 0;
    std::atomic<long> failed = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + RoundTime;
    std::vector<std::thread> clients;
    for (int i = 0; i < Clients; ++i)
        clients.emplace_back(playUntil, port, keepAlive, end, std::ref(requests), std::ref(failed));
    for (std::thread &client : clients)
        client.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {requests, failed, elapsed.count()};
}

struct Attack
{
    const char *name;
    int count;
    SlowClients::Kind kind;
};

constexpr int NormalRequests = 20;
constexpr auto NormalPause = std::chrono::milliseconds(500);
constexpr auto AttackSettling = std::chrono::seconds(3);
constexpr auto ScenarioTime = std::chrono::seconds(60);
constexpr int ReplyTimeout = 30; // s

// With the attackers connected, a normal client asks for a new game now and then, each time on
// a new connection, until it has asked NormalRequests times, a request fails, or the scenario's
// time is up.
void measureAttack(const GameServerProcess &game, const Attack &attack)
{
    const SlowClients attackers(game.port(), attack.count, attack.kind);
    std::this_thread::sleep_for(AttackSettling);
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> worst{};
    int answered = 0;
    int asked = 0;
    while (asked < NormalRequests && std::chrono::steady_clock::now() - start < ScenarioTime) {
        httplib::Client client("127.0.0.1", game.port());
        client.set_connection_timeout(ReplyTimeout);
        client.set_read_timeout(ReplyTimeout);
        const auto sent = std::chrono::steady_clock::now();
        const auto reply = client.Get("/start");
        worst =
            std::max<std::chrono::duration<double>>(worst, std::chrono::steady_clock::now() - sent);
        ++asked;
        if (!reply || reply->status != 200)
            break;
        ++answered;
        std::this_thread::sleep_for(NormalPause);
    }
    std::printf("  %-14s %2d/%-2d answered, worst wait %7.3f s%s, server memory %.1f MiB, "
                "%ld attacker connections ended\n",
                attack.name, answered, asked, worst.count(), answered < asked ? " (no reply)" : "",
                game.residentMiB(), attackers.ended());
}

} // namespace

int main(int argc, char **argv)
{
    ServerThread bare(setUpBareServer);
    GameServerProcess game(argc > 1 ? argv[1] : POKLADY_SERVER);
    std::printf("%d clients, %d rounds of %lld s, %u hardware threads\n", Clients, Rounds,
                static_cast<long long>(RoundTime.count()), std::thread::hardware_concurrency());
    for (const bool keepAlive : {false, true}) {
        double bestBare = 0;
        double bestGame = 0;
        long failed = 0;
        for (int round = 0; round < Rounds; ++round) {
            const Load bareLoad = measure(bare.port(), keepAlive);
            const Load gameLoad = measure(game.port(), keepAlive);
            std::printf("  %-20s round %d: bare %8.0f/s (%ld failed), poklady-server %8.0f/s "
                        "(%ld failed)\n",
                        keepAlive ? "kept connections" : "new connections", round + 1,
                        bareLoad.rate(), bareLoad.failed, gameLoad.rate(), gameLoad.failed);
            bestBare = std::max(bestBare, bareLoad.rate());
            bestGame = std::max(bestGame, gameLoad.rate());
            failed += bareLoad.failed + gameLoad.failed;
        }
        std::printf("%s: bare %.0f/s, poklady-server %.0f/s, %.0f%% of bare, %ld failed\n",
                    keepAlive ? "kept connections" : "new connections", bestBare, bestGame,
                    100 * bestGame / bestBare, failed);
    }

    std::printf("a normal client's new game, %d times %lld ms apart, with attackers connected:\n",
                NormalRequests, static_cast<long long>(NormalPause.count()));
    const Attack attacks[] = {
        {"no attackers", 0, SlowClients::Kind::Slow},
        {"20 slowloris", 20, SlowClients::Kind::Slow},
        {"200 slowloris", 200, SlowClients::Kind::Slow},
        {"2000 idle", 2000, SlowClients::Kind::Idle},
    };
    for (const Attack &attack : attacks)
        measureAttack(game, attack);
    return 0;
}
