#pragma once

#include "game/httptransport.h"

// Uses a new libcurl handle, and so a new connection, for every request; keeps no state.
class CurlTransport : public HttpTransport
{
public:
    // Only http URLs are fetched. A non-2xx or redirecting reply fails with its status line;
    // a success body longer than 16 MiB fails too.
    HttpBody get(const QString &url) override;
};
