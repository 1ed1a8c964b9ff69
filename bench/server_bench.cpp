// poklady-server on loopback, beside another poklady-server binary (an argument, such as an
// older build) measured in the same run, and a bare cpp-httplib server that answers every
// request with one fixed game reply:
// - requests per second to 16 concurrent clients that play as the game client does, one game
//   after another, a move per request, each request on a new connection, then on kept ones;
// - the wait of one client's requests, median and 99th percentile, in both modes;
// - a normal client's and a player's worst wait while 5,000 slow or idle connections press on
//   the server, at several limits on open files;
// - the server's memory while nobody reads its log, and whether the log lost a line.
// Rounds alternate between the servers so that both see the same machine. A further argument
// (throughput, waits, attacks or log) measures that part alone.
#include "support/serverthread.h"
#include "support/slowclients.h"

#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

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

// A poklady-server binary to measure, named for the figures.
struct Binary
{
    std::string name;
    std::string path;
};

// poklady-server as a child process on a free port, ended at destruction. With fileLimit, the
// child's limit on open files (soft and hard) is set to it before it starts. Its standard
// output stays a pipe that is read only by drainOutput().
class GameServerProcess
{
public:
    GameServerProcess(const std::string &path, bool quiet, rlim_t fileLimit = 0)
    {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("no pipe");
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("no fork");
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (fileLimit > 0) {
                const rlimit limit{fileLimit, fileLimit};
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                    _exit(127);
            }
            std::string program = path;
            char quietOption[] = "--quiet";
            char port[] = "--port=0";
            char seed[] = "--seed=1";
            char *arguments[] = {program.data(), port, seed, quiet ? quietOption : nullptr,
                                 nullptr};
            execv(program.c_str(), arguments);
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];

        std::string line;
        char c = 0;
        while (::read(m_out, &c, 1) == 1 && c != '\n')
            line += c;
        if (line.rfind(':') == std::string::npos)
            throw std::runtime_error(path + " does not start");
        m_port = std::stoi(line.substr(line.rfind(':') + 1));
    }

    ~GameServerProcess()
    {
        kill(m_pid, SIGTERM);
        close(m_out);
        waitpid(m_pid, nullptr, 0);
    }

    GameServerProcess(const GameServerProcess &) = delete;
    GameServerProcess &operator=(const GameServerProcess &) = delete;

    int port() const { return m_port; }

    // A figure of /proc/PID/status in MiB: "VmRSS" now, "VmHWM" at most so far.
    double memoryMiB(const std::string &field = "VmRSS") const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with(field + ":"))
                return std::stod(line.substr(field.size() + 1)) / 1024;
        return 0;
    }

    // Reads what the server has written until it writes nothing for quietTime.
    std::string drainOutput(std::chrono::milliseconds quietTime)
    {
        std::string text;
        fcntl(m_out, F_SETFL, O_NONBLOCK);
        auto lastByte = Clock::now();
        char buffer[65536];
        while (Clock::now() - lastByte < quietTime) {
            const ssize_t count = ::read(m_out, buffer, sizeof buffer);
            if (count > 0) {
                text.append(buffer, static_cast<std::size_t>(count));
                lastByte = Clock::now();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return text;
    }

private:
    pid_t m_pid = 0;
    int m_out = -1;
    int m_port = 0;
};

struct Load
{
    long requests = 0;
    long failed = 0;
    double seconds = 0;
    std::vector<double> waits; // ms, of every request

    double rate() const { return static_cast<double>(requests) / seconds; }
};

// One client: starts a game, moves round a small square until the game ends, starts the next.
void playUntil(int port, bool keepAlive, Clock::time_point end, Load &load)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(keepAlive);
    client.set_tcp_nodelay(true);
    const char *const letters[] = {"P", "D", "L", "N"};
    std::string gameId;
    for (int move = 0; Clock::now() < end; ++move) {
        const std::string path =
            gameId.empty() ? "/start" : "/tah?id=" + gameId + "&pohyb=" + letters[move % 4];
        const auto sent = Clock::now();
        const auto reply = client.Get(path);
        load.waits.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++load.requests;
        if (!reply || reply->status != 200 || reply->body.empty()) {
            ++load.failed;
            gameId.clear();
            continue;
        }
        if (gameId.empty() || reply->body.starts_with("Konec hry"))
            gameId = reply->body.starts_with("Konec hry")
                         ? std::string()
                         : reply->body.substr(0, reply->body.find('\n'));
    }
}

Load measure(int port, bool keepAlive, int clients)
{
    std::vector<Load> loads(static_cast<std::size_t>(clients));
    const auto start = Clock::now();
    const auto end = start + RoundTime;
    std::vector<std::thread> threads;
    for (Load &load : loads)
        threads.emplace_back(playUntil, port, keepAlive, end, std::ref(load));
    for (std::thread &thread : threads)
        thread.join();
    Load total;
    total.seconds = Seconds(Clock::now() - start).count();
    for (const Load &load : loads) {
        total.requests += load.requests;
        total.failed += load.failed;
        total.waits.insert(total.waits.end(), load.waits.begin(), load.waits.end());
    }
    return total;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

const char *modeName(bool keepAlive)
{
    return keepAlive ? "kept connections" : "new connections";
}

void measureThroughput(const std::vector<Binary> &binaries)
{
    ServerThread bare(setUpBareServer);
    std::vector<std::unique_ptr<GameServerProcess>> servers;
    for (const Binary &binary : binaries)
        servers.push_back(std::make_unique<GameServerProcess>(binary.path, true));
    std::printf("requests per second, %d clients, best of %d rounds of %lld s:\n", Clients, Rounds,
                static_cast<long long>(RoundTime.count()));
    for (const bool keepAlive : {false, true}) {
        double bestBare = 0;
        std::vector<double> best(binaries.size());
        long failed = 0;
        for (int round = 0; round < Rounds; ++round) {
            const Load bareLoad = measure(bare.port(), keepAlive, Clients);
            bestBare = std::max(bestBare, bareLoad.rate());
            for (std::size_t i = 0; i < servers.size(); ++i) {
                const Load load = measure(servers[i]->port(), keepAlive, Clients);
                best[i] = std::max(best[i], load.rate());
                failed += load.failed;
            }
        }
        std::printf("  %-16s bare %6.0f/s", modeName(keepAlive), bestBare);
        for (std::size_t i = 0; i < binaries.size(); ++i)
            std::printf(", %s %6.0f/s (%.0f%% of bare)", binaries[i].name.c_str(), best[i],
                        100 * best[i] / bestBare);
        std::printf(", %ld failed\n", failed);
    }
}

// One client's waits, alone and with the other clients at once, pooled over the rounds.
void measureWaits(const std::vector<Binary> &binaries)
{
    std::vector<std::unique_ptr<GameServerProcess>> servers;
    for (const Binary &binary : binaries)
        servers.push_back(std::make_unique<GameServerProcess>(binary.path, true));
    std::printf("a request's wait in ms, median / 99th percentile, %d rounds of %lld s:\n", Rounds,
                static_cast<long long>(RoundTime.count()));
    for (const int clients : {1, Clients})
        for (const bool keepAlive : {false, true}) {
            std::vector<std::vector<double>> waits(binaries.size());
            for (int round = 0; round < Rounds; ++round)
                for (std::size_t i = 0; i < servers.size(); ++i) {
                    const Load load = measure(servers[i]->port(), keepAlive, clients);
                    waits[i].insert(waits[i].end(), load.waits.begin(), load.waits.end());
                }
            std::printf("  %2d client%s, %-16s", clients, clients == 1 ? " " : "s",
                        modeName(keepAlive));
            for (std::size_t i = 0; i < binaries.size(); ++i)
                std::printf("  %s %.3f / %.3f", binaries[i].name.c_str(), percentile(waits[i], 0.5),
                            percentile(waits[i], 0.99));
            std::printf("\n");
        }
}

struct Probe
{
    int asked = 0;
    int answered = 0;
    Seconds worst{};

    void record(Clock::time_point sent, bool ok)
    {
        worst = std::max<Seconds>(worst, Clock::now() - sent);
        ++asked;
        answered += ok ? 1 : 0;
    }
};

constexpr auto AttackSettling = std::chrono::seconds(5);
constexpr auto ProbeTime = std::chrono::seconds(15);
constexpr auto NormalPause = std::chrono::milliseconds(500);
constexpr auto PlayerPause = std::chrono::milliseconds(1500);
constexpr int ReplyTimeout = 10; // s

// A normal client asks for a new game every NormalPause, each time on a new connection.
Probe probeNormalClient(int port)
{
    Probe probe;
    for (const auto end = Clock::now() + ProbeTime; Clock::now() < end;) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(ReplyTimeout);
        client.set_read_timeout(ReplyTimeout);
        const auto sent = Clock::now();
        const auto reply = client.Get("/start");
        probe.record(sent, reply && reply->status == 200);
        std::this_thread::sleep_for(NormalPause);
    }
    return probe;
}

// A player thinks PlayerPause over each move, on the connection it keeps while it may.
Probe probePlayer(int port)
{
    Probe probe;
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_connection_timeout(ReplyTimeout);
    client.set_read_timeout(ReplyTimeout);
    const char *const letters[] = {"P", "D", "L", "N"};
    std::string gameId;
    const auto end = Clock::now() + ProbeTime;
    for (int move = 0; Clock::now() < end; ++move) {
        const std::string path =
            gameId.empty() ? "/start" : "/tah?id=" + gameId + "&pohyb=" + letters[move % 4];
        const auto sent = Clock::now();
        const auto reply = client.Get(path);
        const bool ok = reply && reply->status == 200;
        probe.record(sent, ok);
        if (ok && gameId.empty())
            gameId = reply->body.substr(0, reply->body.find('\n'));
        std::this_thread::sleep_for(PlayerPause);
    }
    return probe;
}

struct Attack
{
    const char *name;
    int count;
    SlowClients::Kind kind;
};

// Whether this process may hand a child a limit on open files of limit, raising its own hard
// limit when it needs to and may.
bool mayLimitFiles(rlim_t limit)
{
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max >= limit)
        return true;
    own.rlim_max = limit;
    return setrlimit(RLIMIT_NOFILE, &own) == 0;
}

void measureAttacks(const std::vector<Binary> &binaries)
{
    std::printf("the worst wait of a normal client (a new game every %lld ms) and of a player (a "
                "move every %lld ms) over %lld s, with attackers connected:\n",
                static_cast<long long>(NormalPause.count()),
                static_cast<long long>(PlayerPause.count()),
                static_cast<long long>(ProbeTime.count()));
    const Attack attacks[] = {
        {"5000 slow", 5000, SlowClients::Kind::Slow},
        {"5000 idle", 5000, SlowClients::Kind::Idle},
    };
    for (const rlim_t limit : {rlim_t{1024}, rlim_t{4096}, rlim_t{20000}}) {
        if (!mayLimitFiles(std::max<rlim_t>(limit, 12000))) {
            std::printf("  limit %5lu: skipped, the hard limit cannot be raised\n",
                        static_cast<unsigned long>(limit));
            continue;
        }
        for (const Attack &attack : attacks)
            for (const Binary &binary : binaries) {
                GameServerProcess server(binary.path, true, limit);
                const SlowClients attackers(server.port(), attack.count, attack.kind);
                std::this_thread::sleep_for(AttackSettling);
                Probe normal;
                std::thread normalThread([&] { normal = probeNormalClient(server.port()); });
                const Probe player = probePlayer(server.port());
                normalThread.join();
                std::printf("  limit %5lu, %-9s %-6s normal %2d/%-2d answered, worst %6.3f s; "
                            "player %2d/%-2d, worst %6.3f s; memory %.1f MiB, %ld attackers "
                            "ended\n",
                            static_cast<unsigned long>(limit), attack.name, binary.name.c_str(),
                            normal.answered, normal.asked, normal.worst.count(), player.answered,
                            player.asked, player.worst.count(), server.memoryMiB(),
                            attackers.ended());
            }
    }
}

constexpr int LogRequests = 12'000;

// Requests with 16,000-byte targets of bytes above 0x7F, each line of the log thus some 48 KB,
// while nobody reads the log; then the log read, and every answered request found in it, as a
// line or in a count of dropped lines.
void measureLog(const Binary &binary)
{
    GameServerProcess server(binary.path, false);
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_url_encode(false);
    const std::string target = "/" + std::string(16'000, '\xC5');
    long answered = 0;
    for (int i = 0; i < LogRequests; ++i) {
        const auto reply = client.Get(target);
        answered += reply && reply->status == 404 ? 1 : 0;
    }
    const double unread = server.memoryMiB("VmHWM");
    std::string log = server.drainOutput(std::chrono::milliseconds(1000));
    // A count of dropped lines comes before the next line: one more request brings it.
    client.Get("/posledni");
    log += server.drainOutput(std::chrono::milliseconds(1000));
    long found = 0;
    for (std::size_t begin = 0; begin < log.size();) {
        const std::size_t end = std::min(log.find('\n', begin), log.size());
        const std::string_view line(log.data() + begin, end - begin);
        constexpr std::string_view Dropped = "Vynecháno řádků: ";
        if (line.starts_with(Dropped))
            found += std::stol(std::string(line.substr(Dropped.size())));
        else if (line.starts_with("GET /") && !line.starts_with("GET /posledni"))
            ++found;
        begin = end + 1;
    }
    std::printf("  %-8s %ld requests answered: memory at most %.1f MiB unread, %.1f MiB once "
                "read; %ld of them in the log\n",
                binary.name.c_str(), answered, unread, server.memoryMiB("VmHWM"), found);
}

} // namespace

int main(int argc, char **argv)
{
    // [OTHER-BINARY] [throughput|waits|attacks|log]: the other binary measured beside ours,
    // and one part of the figures alone.
    std::vector<Binary> binaries{{"ours", POKLADY_SERVER}};
    std::string part;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "throughput" || argument == "waits" || argument == "attacks" ||
            argument == "log")
            part = argument;
        else
            binaries.push_back({"other", argument});
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
    if (part.empty() || part == "throughput")
        measureThroughput(binaries);
    if (part.empty() || part == "waits")
        measureWaits(binaries);
    if (part.empty() || part == "attacks")
        measureAttacks(binaries);
    if (part.empty() || part == "log") {
        std::printf("the log of %d requests with 16,000-byte targets, nobody reading it:\n",
                    LogRequests);
        for (const Binary &binary : binaries)
            measureLog(binary);
    }
    return 0;
}
