#pragma once

#include "game/httptransport.h"

#include <chrono>
#include <memory>
#include <optional>

struct CurlExchange;

// What a caller may ask of the transport beyond the window's plain requests.
struct CurlTransportSettings
{
    // For connecting and for each whole exchange; none leaves connecting to the system and the
    // wait for a reply without end.
    std::optional<std::chrono::seconds> timeout;
    // One connection for the requests one after another, opened anew when the server has
    // closed it.
    bool keepAlive = false;
};

// Without settings, uses a new libcurl handle, and so a new connection, for every request and
// keeps no state. Not for use by several threads at once.
class CurlTransport : public HttpTransport
{
public:
    CurlTransport();
    explicit CurlTransport(const CurlTransportSettings &settings);
    ~CurlTransport() override;

    CurlTransport(const CurlTransport &) = delete;
    CurlTransport &operator=(const CurlTransport &) = delete;

    // Only http URLs are fetched. A non-2xx or redirecting reply fails with its status line;
    // a success body longer than 16 MiB fails too.
    HttpBody get(const QString &url) override;

    // Connects to the URL's server and closes again, sending nothing; throws Failure as get
    // does when no connection can be made.
    void connect(const QString &url);

private:
    CurlTransportSettings m_settings;
    std::unique_ptr<CurlExchange> m_kept; // with keepAlive, from the first request on
};
