/*
 * Talks to a server on the loopback address through bare POSIX sockets. connectTo hands out a
 * descriptor that its caller must close; sendOn, receiveUntilEnd and endsWithin use such a
 * descriptor and leave it open. sendAll and exchange open and close one of their own.
 */
#include "rawclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

int connectTo(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval timeout{10, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

bool sendOn(int socket, std::string_view bytes)
{
    for (std::size_t offset = 0; offset < bytes.size();) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a write to a
        // closed connection return an error instead of raising SIGPIPE, which would end the test
        // process.
        const ssize_t count =
            send(socket, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        offset += static_cast<std::size_t>(count);
    }
    return true;
}

bool sendAll(int port, const std::string &bytes)
{
    const int socket = connectTo(port);
    const bool sent = socket >= 0 && sendOn(socket, bytes);
    // After a failed connect this is close(-1), which only sets errno.
    close(socket);
    return sent;
}

std::string receiveUntilEnd(int socket, std::chrono::milliseconds timeout)
{
    std::string received;
    char buffer[4096];
    pollfd readable{socket, POLLIN, 0};
    // poll() also returns 1 on a hang-up or an error; recv() then gives what is still buffered,
    // and after that 0 or -1, which ends the loop.
    while (poll(&readable, 1, static_cast<int>(timeout.count())) == 1) {
        const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
}

std::string exchange(int port, const std::string &bytes)
{
    const int socket = connectTo(port);
    std::string received;
    if (socket >= 0 && sendOn(socket, bytes))
        received = receiveUntilEnd(socket);
    close(socket);
    return received;
}

int replyCount(const std::string &received)
{
    int count = 0;
    // Counts the text wherever it stands, in a body as well.
    for (std::size_t at = received.find("HTTP/1.1 "); at != std::string::npos;
         at = received.find("HTTP/1.1 ", at + 1))
        ++count;
    return count;
}

bool endsWithin(int socket, std::chrono::milliseconds timeout)
{
    pollfd readable{socket, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(timeout.count())) != 1)
        return false;
    char byte = 0;
    // MSG_PEEK leaves an arrived byte for a later read, and MSG_DONTWAIT keeps the call from
    // blocking. An error such as ECONNRESET counts as an end; a waiting byte does not.
    const ssize_t count = recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}
