#include "curltransport.h"
#include "base/failure.h"
#include "curllibrary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

namespace {

// A success body is held whole, so a longer one is refused.
constexpr qsizetype BodyLimit = 16 * 1024 * 1024;

// Why the callbacks cut a transfer short.
enum class Stop {
    None,
    FailureReply,
    BodyTooLong,
};

// What the header and write callbacks learn of the reply while it arrives.
struct Transfer
{
    CURL *easy = nullptr;
    // Of the latest response: interim 1xx ones come before the final one.
    QByteArray statusLine;
    // Whether the blank line that ends the latest response's headers has come.
    bool headersEnded = false;
    QByteArray body;
    Stop stop = Stop::None;
};

struct EasyCleanup
{
    void operator()(CURL *easy) const { curlLibrary().easyCleanup(easy); }
};

struct ListCleanup
{
    void operator()(curl_slist *list) const { curlLibrary().slistFreeAll(list); }
};

// Where the URL leads, as the failure texts name it: "host na portu port", or the URL itself
// when it names no host.
QString serverPlace(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("„%1“").arg(url);
    return QStringLiteral("%1 na portu %2").arg(parsed.host(), QString::number(parsed.port(80)));
}

QString cannotConnect(const QString &url)
{
    return QStringLiteral("Nelze se připojit k serveru ") + serverPlace(url);
}

QString closedEarly(const QString &url)
{
    return QStringLiteral("Server %1 ukončil spojení dříve, než poslal celou odpověď")
        .arg(serverPlace(url));
}

// Why a connection was not made, as the system told libcurl; empty when it has no Czech text.
QString connectReason(long systemError)
{
    switch (systemError) {
    case ECONNREFUSED:
        return QStringLiteral("server spojení odmítl");
    case ETIMEDOUT:
        return QStringLiteral("čas na navázání spojení vypršel");
    case ENETUNREACH:
        return QStringLiteral("síť je nedosažitelná");
    case EHOSTUNREACH:
        return QStringLiteral("počítač serveru je nedosažitelný");
    default:
        return {};
    }
}

// What failed, in Czech; libcurl's own text follows only where there is no Czech one.
// requestSent tells the reply's errors from those of the URL, which libcurl 7.88 reports with
// the same codes.
QString transportFailureText(const QString &url, CURLcode code, const char *errorBuffer,
                             bool requestSent, long systemError)
{
    const QString place = serverPlace(url);
    const QString curlText =
        QString::fromUtf8(*errorBuffer != '\0' ? errorBuffer : curlLibrary().easyStrerror(code))
            .trimmed();
    const QString notHttp =
        QStringLiteral("Odpověď serveru %1 není platná odpověď HTTP").arg(place);
    const QString badAddress = QStringLiteral("Adresa serveru „%1“ je neplatná").arg(url);
    const QString other =
        QStringLiteral("Chyba při komunikaci se serverem %1: %2").arg(place, curlText);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return cannotConnect(url) + QStringLiteral(": název serveru nelze přeložit na adresu");
    case CURLE_COULDNT_CONNECT: {
        const QString reason = connectReason(systemError);
        return cannotConnect(url) + QStringLiteral(": ") + (reason.isEmpty() ? curlText : reason);
    }
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Server %1 ukončil spojení, aniž odpověděl").arg(place);
    case CURLE_PARTIAL_FILE:
        return closedEarly(url);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QStringLiteral("Spojení se serverem %1 se přerušilo dříve, než došla celá odpověď")
            .arg(place);
    // libcurl reports a reply without a valid status line as an unsupported protocol.
    case CURLE_UNSUPPORTED_PROTOCOL:
        return requestSent ? notHttp : badAddress;
    case CURLE_WEIRD_SERVER_REPLY:
        return notHttp;
    case CURLE_URL_MALFORMAT:
    case CURLE_LOGIN_DENIED:
        return badAddress;
    // libcurl reports a header line past its limit as running out of memory.
    case CURLE_OUT_OF_MEMORY:
        return requestSent
                   ? QStringLiteral("Hlavička odpovědi serveru %1 je příliš dlouhá").arg(place)
                   : other;
    default:
        return other;
    }
}

template <typename Value>
void setOption(CURL *easy, CURLoption option, Value value, const char *errorBuffer,
               const QString &url)
{
    const CURLcode code = curlLibrary().easySetopt(easy, option, value);
    if (code != CURLE_OK)
        throw Failure(transportFailureText(url, code, errorBuffer, false, 0));
}

void initCurlOnce(const QString &url)
{
    try {
        curlLibrary();
    } catch (const Failure &failure) {
        throw Failure(cannotConnect(url) + QStringLiteral(". ") + failure.text());
    }
    // A function-local static makes the one global initialisation thread-safe.
    static const CURLcode code = curlLibrary().globalInit(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        throw Failure(transportFailureText(url, code, "", false, 0));
}

// The value of the final response's last header of that name (in any letter case), or null.
const char *headerValue(CURL *easy, const char *name)
{
    const CurlLibrary &curl = curlLibrary();
    curl_header *header = nullptr;
    // Only the final response's own headers: neither interim 1xx ones nor trailers.
    if (curl.easyHeader(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return nullptr;
    if (header->amount > 1 &&
        curl.easyHeader(easy, name, header->amount - 1, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return nullptr;
    return header->value;
}

// Success is a 2xx status without a Location header, which makes any status a redirection.
bool isSuccessReply(CURL *easy)
{
    long status = 0;
    curlLibrary().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status <= 299 && headerValue(easy, "Location") == nullptr;
}

// No exception may cross libcurl's C frames; returning a short count aborts the transfer.
size_t onHeader(char *data, size_t size, size_t count, void *userData)
{
    const size_t length = size * count;
    try {
        auto &transfer = *static_cast<Transfer *>(userData);
        QByteArrayView line(data, static_cast<qsizetype>(length));
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // A blank line ends a response's headers; a status line starts the next response, so
        // interim 1xx ones leave nothing behind.
        if (line.isEmpty()) {
            transfer.headersEnded = true;
        } else if (line.startsWith("HTTP/")) {
            transfer.statusLine = line.toByteArray();
            transfer.headersEnded = false;
        }
        return length;
    } catch (...) {
        return 0;
    }
}

size_t onBody(char *data, size_t size, size_t count, void *userData)
{
    const size_t length = size * count;
    try {
        auto &transfer = *static_cast<Transfer *>(userData);
        if (transfer.body.isEmpty()) {
            // A failure reply's body is never processed, so the transfer stops at its first bytes.
            if (!isSuccessReply(transfer.easy)) {
                transfer.stop = Stop::FailureReply;
                return 0;
            }
            curl_off_t declared = -1;
            curlLibrary().easyGetinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
            if (declared > 0)
                transfer.body.reserve(
                    static_cast<qsizetype>(std::min<curl_off_t>(declared, BodyLimit)));
        }
        if (length > static_cast<size_t>(BodyLimit - transfer.body.size())) {
            transfer.stop = Stop::BodyTooLong;
            transfer.body = QByteArray();
            return 0;
        }
        transfer.body.append(data, static_cast<qsizetype>(length));
        return length;
    } catch (...) {
        return 0;
    }
}

} // namespace

// A handle with what its callbacks write into, declared before it so that they outlive it.
struct CurlExchange
{
    std::unique_ptr<curl_slist, ListCleanup> headers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    std::unique_ptr<CURL, EasyCleanup> easy;
};

namespace {

std::unique_ptr<CurlExchange> newExchange(const QString &url)
{
    const CurlLibrary &curl = curlLibrary();
    auto exchange = std::make_unique<CurlExchange>();
    // An empty value removes libcurl's default "Accept: */*"; Host is the only header sent.
    exchange->headers.reset(curl.slistAppend(nullptr, "Accept:"));
    if (!exchange->headers)
        throw Failure(transportFailureText(url, CURLE_OUT_OF_MEMORY, "", false, 0));
    exchange->easy.reset(curl.easyInit());
    if (!exchange->easy)
        throw Failure(transportFailureText(url, CURLE_FAILED_INIT, "", false, 0));
    return exchange;
}

// Sets every option of a request, so that a reused handle keeps nothing of the one before but
// its connection.
void prepare(CurlExchange &exchange, const QByteArray &urlText, const QString &url,
             const CurlTransportSettings &settings)
{
    CURL *easy = exchange.easy.get();
    const char *errorBuffer = exchange.errorBuffer;
    exchange.errorBuffer[0] = '\0';
    exchange.transfer = Transfer{};
    exchange.transfer.easy = easy;
    setOption(easy, CURLOPT_ERRORBUFFER, exchange.errorBuffer, errorBuffer, url);
    setOption(easy, CURLOPT_URL, urlText.constData(), errorBuffer, url);
    // Whatever the host text holds, nothing but plain http is ever spoken.
    setOption(easy, CURLOPT_PROTOCOLS_STR, "http", errorBuffer, url);
    setOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http", errorBuffer, url);
    setOption(easy, CURLOPT_FOLLOWLOCATION, 0L, errorBuffer, url);
    setOption(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1), errorBuffer,
              url);
    setOption(easy, CURLOPT_HTTPHEADER, exchange.headers.get(), errorBuffer, url);
    // An empty proxy also keeps the proxy environment variables out.
    setOption(easy, CURLOPT_PROXY, "", errorBuffer, url);
    // Credentials in the URL would be sent; the program sends none.
    setOption(easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L, errorBuffer, url);
    if (settings.timeout) {
        const long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(*settings.timeout).count());
        setOption(easy, CURLOPT_CONNECTTIMEOUT_MS, ms, errorBuffer, url);
        setOption(easy, CURLOPT_TIMEOUT_MS, ms, errorBuffer, url);
    } else {
        // No time limit: libcurl's default would cut connecting short of the system's own
        // attempt, and the total time is unlimited by default.
        setOption(easy, CURLOPT_CONNECTTIMEOUT_MS,
                  static_cast<long>(std::numeric_limits<int>::max()), errorBuffer, url);
    }
    // Signals for name resolution would not be safe next to other threads.
    setOption(easy, CURLOPT_NOSIGNAL, 1L, errorBuffer, url);
    setOption(easy, CURLOPT_HEADERFUNCTION, onHeader, errorBuffer, url);
    setOption(easy, CURLOPT_HEADERDATA, &exchange.transfer, errorBuffer, url);
    setOption(easy, CURLOPT_WRITEFUNCTION, onBody, errorBuffer, url);
    setOption(easy, CURLOPT_WRITEDATA, &exchange.transfer, errorBuffer, url);
}

// The failure of a transfer that libcurl ended with code.
Failure transferFailure(CurlExchange &exchange, CURLcode code, const QString &url,
                        const CurlTransportSettings &settings)
{
    const CurlLibrary &curl = curlLibrary();
    CURL *easy = exchange.easy.get();
    long requestSize = 0;
    curl.easyGetinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    if (code == CURLE_OPERATION_TIMEDOUT && settings.timeout) {
        if (requestSize == 0)
            return Failure(cannotConnect(url) +
                           QStringLiteral(": čas na navázání spojení vypršel"));
        return Failure(QStringLiteral("Server %1 neodpověděl do %2 s")
                           .arg(serverPlace(url))
                           .arg(settings.timeout->count()));
    }
    long systemError = 0;
    curl.easyGetinfo(easy, CURLINFO_OS_ERRNO, &systemError);
    return Failure(
        transportFailureText(url, code, exchange.errorBuffer, requestSize > 0, systemError));
}

} // namespace

CurlTransport::CurlTransport() = default;

CurlTransport::CurlTransport(const CurlTransportSettings &settings) : m_settings(settings) {}

CurlTransport::~CurlTransport() = default;

HttpBody CurlTransport::get(const QString &url)
{
    initCurlOnce(url);
    const CurlLibrary &curl = curlLibrary();
    std::unique_ptr<CurlExchange> fresh;
    if (!m_settings.keepAlive)
        fresh = newExchange(url);
    else if (!m_kept)
        m_kept = newExchange(url);
    CurlExchange &exchange = m_settings.keepAlive ? *m_kept : *fresh;
    const QByteArray urlText = url.toUtf8();
    prepare(exchange, urlText, url, m_settings);

    CURL *easy = exchange.easy.get();
    const Transfer &transfer = exchange.transfer;
    const CURLcode code = curl.easyPerform(easy);
    switch (transfer.stop) {
    case Stop::BodyTooLong:
        throw Failure(
            QStringLiteral("Odpověď serveru %1 je delší než 16 MiB").arg(serverPlace(url)));
    case Stop::FailureReply:
        throw Failure(QString::fromLatin1(transfer.statusLine));
    case Stop::None:
        break;
    }
    if (code != CURLE_OK)
        throw transferFailure(exchange, code, url, m_settings);
    // libcurl takes a connection closed within the headers for the end of a bodiless reply.
    if (!transfer.headersEnded)
        throw Failure(closedEarly(url));
    if (!isSuccessReply(easy))
        throw Failure(QString::fromLatin1(transfer.statusLine));
    const char *contentType = headerValue(easy, "Content-Type");
    return {std::move(exchange.transfer.body),
            contentType ? QByteArray(contentType) : QByteArray()};
}

void CurlTransport::connect(const QString &url)
{
    initCurlOnce(url);
    const std::unique_ptr<CurlExchange> exchange = newExchange(url);
    const QByteArray urlText = url.toUtf8();
    prepare(*exchange, urlText, url, m_settings);
    const char *errorBuffer = exchange->errorBuffer;
    setOption(exchange->easy.get(), CURLOPT_CONNECT_ONLY, 1L, errorBuffer, url);
    const CURLcode code = curlLibrary().easyPerform(exchange->easy.get());
    if (code != CURLE_OK)
        throw transferFailure(*exchange, code, url, m_settings);
}
