/*
 * Serves one connection's requests in turn through a single LimitedStream, then shuts the socket
 * down and closes it, however the loop ended.
 */
#include "boundedserver.h"

#include "limitedstream.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RequestsPerConnection = 5;
constexpr auto NextRequestWait = std::chrono::seconds(5);

} // namespace

bool BoundedServer::process_and_close_socket(socket_t socket)
{
    LimitedStream stream(socket, RequestBytes, RequestTime);
    bool served = true;
    for (int request = 0; request < RequestsPerConnection && svr_sock_ != INVALID_SOCKET;
         ++request) {
        if (!stream.awaitRequest(NextRequestWait))
            break;
        bool closed = false;
        // The second argument marks the last request that the connection may make: at request 4, 4
        // + 1 == 5 and it is true.
        served = process_request(stream, request + 1 == RequestsPerConnection, closed, nullptr);
        if (!served || closed)
            break;
    }
    shutdown(socket, SHUT_RDWR);
    close(socket);
    return served;
}
