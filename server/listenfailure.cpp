/*
 * Explains a failed attempt to listen by repeating its steps with plain sockets: resolve the host,
 * then bind and listen on each address until one fails. The errno of that failure picks the
 * sentence shown. Each probe socket is closed again at once, so nothing stays listening.
 */
#include "listenfailure.h"

#include "serveroptions.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace server {

namespace {

// The error of binding the host's first address that cannot be bound; 0 when all can.
int bindError(const addrinfo *addresses)
{
    for (const addrinfo *address = addresses; address; address = address->ai_next) {
        const int probe = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (probe < 0)
            return errno;
        const int yes = 1;
        setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Listening is tried too, since with SO_REUSEADDR a port conflict may show only there.
        // errno is saved before close can change it.
        const int error =
            bind(probe, address->ai_addr, address->ai_addrlen) == 0 && listen(probe, 1) == 0
                ? 0
                : errno;
        close(probe);
        if (error != 0)
            return error;
    }
    return 0;
}

} // namespace

std::string listenFailureText(const std::string &host, int port)
{
    const std::string start = "Nelze naslouchat na " + listeningAddress(host, port) + ": ";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *addresses = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0)
        return start + "„" + host + "“ není platná adresa.";
    const int error = bindError(addresses);
    freeaddrinfo(addresses);
    switch (error) {
    case EADDRINUSE:
        return start + "port " + std::to_string(port) + " je obsazený.";
    case EADDRNOTAVAIL:
        return start + "adresa " + host + " nepatří tomuto počítači.";
    case EACCES:
        return start + "port " + std::to_string(port) + " smí otevřít jen správce systému.";
    // Every address could be bound this time, for instance because the port was freed in between.
    case 0:
        return start + "důvod se nepodařilo zjistit.";
    default:
        return start + "systém to odmítl (chyba " + std::to_string(error) + ").";
    }
}

} // namespace server
