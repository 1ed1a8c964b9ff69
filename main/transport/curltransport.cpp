#include "curltransport.h"
#include "base/failure.h"
#include "game/bodydecoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <curl/curl.h>

#include <limits>
#include <memory>

namespace {

// What the header and write callbacks collect of the final response.
struct Reply
{
    QByteArray statusLine;
    QByteArray contentType;
    bool hasLocation = false;
    QByteArray body;
};

struct EasyCleanup
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};

struct ListCleanup
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

QString transportFailureText(CURLcode code, const char *errorBuffer)
{
    QString kind;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        kind = QStringLiteral("Název serveru nelze přeložit na adresu");
        break;
    case CURLE_COULDNT_CONNECT:
        kind = QStringLiteral("Nelze se připojit k serveru");
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        kind = QStringLiteral("Spojení se serverem skončilo dříve, než došla celá odpověď");
        break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_LOGIN_DENIED:
        kind = QStringLiteral("Adresa serveru je neplatná");
        break;
    default:
        kind = QStringLiteral("Chyba při komunikaci se serverem");
        break;
    }
    const QString detail =
        QString::fromUtf8(*errorBuffer != '\0' ? errorBuffer : curl_easy_strerror(code)).trimmed();
    return kind + QStringLiteral(": ") + detail;
}

template <typename Value>
void setOption(CURL *easy, CURLoption option, Value value, const char *errorBuffer)
{
    const CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK)
        throw Failure(transportFailureText(code, errorBuffer));
}

void initCurlOnce()
{
    // A function-local static makes the one global initialisation thread-safe.
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        throw Failure(transportFailureText(code, ""));
}

constexpr QByteArrayView LocationName("Location");
constexpr QByteArrayView ContentTypeName("Content-Type");

// Header names are matched in any letter case.
bool isHeader(QByteArrayView line, QByteArrayView name)
{
    return line.size() > name.size() && line[name.size()] == ':' &&
           line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

// No exception may cross libcurl's C frames; returning a short count aborts the transfer.
size_t onHeader(char *data, size_t size, size_t count, void *userData)
{
    const size_t length = size * count;
    try {
        auto &reply = *static_cast<Reply *>(userData);
        QByteArrayView line(data, static_cast<qsizetype>(length));
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Each status line starts a new response, so interim 1xx ones leave nothing behind.
        if (line.startsWith("HTTP/")) {
            reply = Reply{};
            reply.statusLine = line.toByteArray();
        } else if (isHeader(line, LocationName)) {
            reply.hasLocation = true;
        } else if (isHeader(line, ContentTypeName)) {
            reply.contentType = line.sliced(ContentTypeName.size() + 1).trimmed().toByteArray();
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
        static_cast<Reply *>(userData)->body.append(data, static_cast<qsizetype>(length));
        return length;
    } catch (...) {
        return 0;
    }
}

} // namespace

QString CurlTransport::get(const QString &url)
{
    initCurlOnce();
    // Declared before the handle, so that they outlive it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Reply reply;
    // An empty value removes libcurl's default "Accept: */*"; Host is the only header sent.
    const std::unique_ptr<curl_slist, ListCleanup> headers(curl_slist_append(nullptr, "Accept:"));
    if (!headers)
        throw Failure(transportFailureText(CURLE_OUT_OF_MEMORY, errorBuffer));
    const std::unique_ptr<CURL, EasyCleanup> handle(curl_easy_init());
    if (!handle)
        throw Failure(transportFailureText(CURLE_FAILED_INIT, errorBuffer));
    CURL *easy = handle.get();
    setOption(easy, CURLOPT_ERRORBUFFER, errorBuffer, errorBuffer);

    const QByteArray urlText = url.toUtf8();
    setOption(easy, CURLOPT_URL, urlText.constData(), errorBuffer);
    // Whatever the host text holds, nothing but plain http is ever spoken.
    setOption(easy, CURLOPT_PROTOCOLS_STR, "http", errorBuffer);
    setOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http", errorBuffer);
    setOption(easy, CURLOPT_FOLLOWLOCATION, 0L, errorBuffer);
    setOption(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1), errorBuffer);
    setOption(easy, CURLOPT_HTTPHEADER, headers.get(), errorBuffer);
    // An empty proxy also keeps the proxy environment variables out.
    setOption(easy, CURLOPT_PROXY, "", errorBuffer);
    // Credentials in the URL would be sent; the program sends none.
    setOption(easy, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L, errorBuffer);
    // No time limit: libcurl's default would cut connecting short of the system's own attempt,
    // and the total time is unlimited by default.
    setOption(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::numeric_limits<int>::max()),
              errorBuffer);
    // Signals for name resolution would not be safe next to other threads.
    setOption(easy, CURLOPT_NOSIGNAL, 1L, errorBuffer);
    setOption(easy, CURLOPT_HEADERFUNCTION, onHeader, errorBuffer);
    setOption(easy, CURLOPT_HEADERDATA, &reply, errorBuffer);
    setOption(easy, CURLOPT_WRITEFUNCTION, onBody, errorBuffer);
    setOption(easy, CURLOPT_WRITEDATA, &reply, errorBuffer);

    const CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK)
        throw Failure(transportFailureText(code, errorBuffer));

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299 || reply.hasLocation)
        throw Failure(QString::fromLatin1(reply.statusLine));
    return decodeBody(reply.body, reply.contentType);
}
