#pragma once

#include "game/httptransport.h"
#include "server/gamestore.h"

// poklady-server's rules behind the transport seam, in this process: each URL's path and query
// go to the server's request handler, with no network between.
class StoreTransport : public HttpTransport
{
public:
    explicit StoreTransport(const server::GameSettings &settings) : m_store(settings) {}

    HttpBody get(const QString &url) override;

private:
    server::GameStore m_store;
};
