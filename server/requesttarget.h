#pragma once

#include <string_view>

namespace server {

struct RequestTarget
{
    std::string_view path;  // from the first "/", or empty
    std::string_view query; // after the "?", without it
};

// A request's target split at its "?": in origin form ("/tah?id=1") or absolute form
// ("http://127.0.0.1:8080/tah?id=1"), which HTTP/1.1 servers must accept as well; the scheme
// and the authority of the latter are ignored.
RequestTarget requestTarget(std::string_view target);

} // namespace server
