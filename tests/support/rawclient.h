#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Plain sockets to a server on 127.0.0.1, for the bytes and timings that no HTTP client sends.

// A connected socket whose reads give up after ten seconds, or -1.
int connectTo(int port);

// false when the server ended the connection before it took every byte.
bool sendOn(int socket, std::string_view bytes);

// Sends the bytes on a connection of its own; false when the server ended the connection
// before it took them all.
bool sendAll(int port, const std::string &bytes);

// All that the server writes on the socket until it ends the connection, or until timeout
// passes without a byte.
std::string receiveUntilEnd(int socket,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Sends the bytes on a connection of its own and gives back receiveUntilEnd().
std::string exchange(int port, const std::string &bytes);

// The HTTP/1.1 replies in what was received.
int replyCount(const std::string &received);

// Whether the server has ended the connection by the time timeout is up; no byte may come.
bool endsWithin(int socket, std::chrono::milliseconds timeout);
