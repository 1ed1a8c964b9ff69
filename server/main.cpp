#include "gamestore.h"
#include "httpserver.h"
#include "listenfailure.h"
#include "logwriter.h"
#include "requesthandler.h"
#include "requestlog.h"
#include "requesttarget.h"
#include "serveroptions.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace http = boost::beast::http;

namespace {

constexpr std::size_t MaxConnections = 4096;
// Descriptors beyond the connections' and the loops': standard streams, the listening socket,
// the resolver, and room for what a library opens for a moment.
constexpr std::size_t SpareDescriptors = 32;
// Each event loop's own: its epoll, its eventfd and its timer.
constexpr std::size_t LoopDescriptors = 3;
// A loop is worth its descriptors only with room for this many connections.
constexpr std::size_t LeastLoopShare = 16;

struct Sizing
{
    unsigned loops;
    std::size_t connections;
};

// One loop on each processor the server may run on, as far as the descriptors allow, and the
// connections that the rest of the descriptors hold.
Sizing sizing(std::size_t fileLimit)
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    const int allowed = sched_getaffinity(0, sizeof processors, &processors) == 0
                            ? CPU_COUNT(&processors)
                            : static_cast<int>(std::thread::hardware_concurrency());
    const std::size_t usable = fileLimit - std::min(fileLimit, SpareDescriptors);
    const auto loops = static_cast<unsigned>(
        std::clamp<std::size_t>(usable / (LoopDescriptors + LeastLoopShare), 1,
                                static_cast<std::size_t>(std::max(allowed, 1))));
    const std::size_t connections = usable - std::min(usable, loops * LoopDescriptors);
    return {loops, std::clamp<std::size_t>(connections, 1, MaxConnections)};
}

std::uint64_t randomSeed()
{
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

// Raises the soft limit on open files to the hard one, since the usual 1,024 would cap the
// connections; gives back the limit now in force.
std::size_t openFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

Response gameResponse(server::GameStore &store, const Request &request)
{
    Response response;
    response.set(http::field::content_type, "text/plain; charset=UTF-8");
    if (request.method() == http::verb::unknown) {
        response.result(http::status::not_implemented);
        response.body() = "Neznámá metoda.\n";
        return response;
    }
    if (request.method() != http::verb::get) {
        response.result(http::status::method_not_allowed);
        response.set(http::field::allow, "GET");
        response.body() = "Metoda není povolena.\n";
        return response;
    }
    const server::RequestTarget target = server::requestTarget(request.target());
    server::HttpReply reply = server::handleRequest(store, target.path, target.query);
    response.result(static_cast<unsigned>(reply.status));
    response.body() = std::move(reply.body);
    return response;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = server::parseOptions(arguments);
    if (const auto *error = std::get_if<server::OptionError>(&parsed)) {
        std::cerr << error->text << "\n\n" << server::usageText();
        return 2;
    }
    const server::ServerOptions &options = std::get<server::ServerOptions>(parsed);
    if (options.help) {
        std::cout << server::usageText();
        return 0;
    }
    if (options.version) {
        std::cout << server::versionText();
        return 0;
    }

    // A reader that has gone must not end the server; the log then goes nowhere.
    std::signal(SIGPIPE, SIG_IGN);
    const Sizing size = sizing(openFileLimit());
    server::GameStore store(
        {options.seed.value_or(randomSeed()), options.moves, options.treasures, options.withRival},
        options.rules);
    HttpServer http([&store](const Request &request) { return gameResponse(store, request); },
                    size.connections, size.loops);

    const std::optional<int> port = http.listen(options.host, options.port);
    if (!port) {
        std::cerr << server::listenFailureText(options.host, options.port) << "\n";
        return 1;
    }
    std::cout << server::listeningAddress(options.host, *port) << std::endl;

    std::optional<LogWriter> log;
    if (!options.quiet) {
        log.emplace();
        http.setLogger([&log](std::string_view method, std::string_view target, int status) {
            log->write(server::requestLogLine(method, target, status));
        });
    }
    http.run();
    return 0;
}
