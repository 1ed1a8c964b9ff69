#include "boundedserver.h"
#include "gamestore.h"
#include "listenfailure.h"
#include "requesthandler.h"
#include "requestlog.h"
#include "serveroptions.h"

#include <httplib.h>

#include <iostream>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

namespace {

std::uint64_t randomSeed()
{
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

// Without SO_REUSEPORT, which cpp-httplib sets by default: a second server on a port in use
// must fail rather than share the port's connections with the first.
void reuseAddressOnly(socket_t socket)
{
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void serveGames(BoundedServer &http, server::GameStore &store)
{
    http.set_socket_options(reuseAddressOnly);
    // A reply goes out as two writes, head and body; without this the body of a reply on a
    // kept connection waits for the client's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    http.set_pre_routing_handler([&store](const httplib::Request &request,
                                          httplib::Response &response) {
        if (request.method != "GET") {
            response.status = 405;
            response.set_header("Allow", "GET");
            response.set_content("Metoda není povolena.\n", "text/plain; charset=UTF-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string_view target = request.target;
        const std::size_t question = target.find('?');
        const server::HttpReply reply = server::handleRequest(
            store, target.substr(0, question),
            question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
        response.status = reply.status;
        response.set_content(reply.body, "text/plain; charset=UTF-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}

void logRequests(httplib::Server &http)
{
    http.set_logger([](const httplib::Request &request, const httplib::Response &response) {
        static std::mutex outputMutex;
        const std::string line =
            server::requestLogLine(request.method, request.target, response.status);
        const std::lock_guard lock(outputMutex);
        std::cout << line << std::endl;
    });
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

    server::GameStore store(
        {options.seed.value_or(randomSeed()), options.moves, options.treasures, options.withRival});
    BoundedServer http;
    serveGames(http, store);
    if (!options.quiet)
        logRequests(http);

    const int port = options.port == 0 ? http.bind_to_any_port(options.host)
                     : http.bind_to_port(options.host, options.port) ? options.port
                                                                     : -1;
    if (port < 0) {
        std::cerr << server::listenFailureText(options.host, options.port) << "\n";
        return 1;
    }
    std::cout << server::listeningAddress(options.host, port) << std::endl;
    return http.listen_after_bind() ? 0 : 1;
}
