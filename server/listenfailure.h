#pragma once

#include <string>

namespace server {

// The line shown when the server cannot listen on host and port, with the reason found by
// trying the address once more: the port is taken, the address is not this machine's, or it
// is no address at all.
std::string listenFailureText(const std::string &host, int port);

} // namespace server
