#pragma once

#include <QByteArray>
#include <QString>

// A success reply's body as received, with its Content-Type header's value (empty when none),
// which decodeBody turns into text.
struct HttpBody
{
    QByteArray bytes;
    QByteArray contentType;
};

// The one seam between the game and the network, so that tests can feed replies and failures.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;

    // A blocking HTTP/1.1 GET: the body of a 2xx reply without a Location header.
    // Every other outcome throws Failure.
    virtual HttpBody get(const QString &url) = 0;
};
