#pragma once

#include <httplib.h>

// cpp-httplib's server with a limit on what one request may make it read: a request's line
// and headers beyond RequestBytes, or arriving slower than RequestTime, end the connection,
// since cpp-httplib itself would hold any number of header lines. Bodies are never read. A
// connection serves up to five requests and waits five seconds for each next one, as
// cpp-httplib does.
class BoundedServer : public httplib::Server
{
public:
    static constexpr std::size_t RequestBytes = 16 * 1024;
    static constexpr auto RequestTime = std::chrono::seconds(10);

private:
    bool process_and_close_socket(socket_t socket) override;
};
