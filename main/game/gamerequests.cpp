/*
 * Builds the request URLs by joining text onto a common prefix of scheme, host and port.
 */
#include "gamerequests.h"
#include "base/integerreader.h"

namespace {

QString serverPrefix(const QString &host, std::int32_t port)
{
    return QStringLiteral("http://") + host + u':' + decimalText(port);
}

} // namespace

QString startUrl(const QString &host, std::int32_t port)
{
    return serverPrefix(host, port) + QStringLiteral("/start");
}

QString moveUrl(const QString &host, std::int32_t port, std::int32_t gameId, TMove move)
{
    // Game 7 and TMove::doleva give a path ending in id=7&pohyb=L.
    return serverPrefix(host, port) + QStringLiteral("/tah?id=") + decimalText(gameId) +
           QStringLiteral("&pohyb=") + QLatin1Char(moveLetter(move));
}
