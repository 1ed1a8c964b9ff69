#pragma once

#include <QString>

// The one seam between the game and the network, so that tests can feed replies and failures.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;

    // A blocking HTTP/1.1 GET: the decoded body of a 2xx reply without a Location header.
    // Every other outcome throws Failure.
    virtual QString get(const QString &url) = 0;
};
