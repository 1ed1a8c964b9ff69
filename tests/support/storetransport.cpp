/*
 * Answers a URL by calling the request handler directly and throws a Failure for any status but
 * 200, such as "HTTP/1.1 404" for 404.
 */
#include "storetransport.h"

#include "base/failure.h"
#include "server/requesthandler.h"

#include <QUrl>

HttpBody StoreTransport::get(const QString &url)
{
    const QUrl parsed(url);
    const server::HttpReply reply = server::handleRequest(
        m_store, parsed.path().toStdString(), parsed.query(QUrl::FullyEncoded).toStdString());
    if (reply.status != 200)
        throw Failure(QStringLiteral("HTTP/1.1 %1").arg(reply.status));
    return {QByteArray::fromStdString(reply.body), "text/plain; charset=UTF-8"};
}
