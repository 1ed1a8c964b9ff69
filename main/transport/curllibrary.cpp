#include "curllibrary.h"
#include "base/failure.h"

#include <QLibrary>
#include <QString>

namespace {

const QString UnloadableKind = QStringLiteral("Knihovnu libcurl nelze načíst");

template <typename Function>
void resolve(QLibrary &library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        throw Failure(UnloadableKind + QStringLiteral(": chybí v ní funkce ") +
                      QString::fromLatin1(name));
}

} // namespace

CurlLibrary loadCurlLibrary(const QString &name, int version)
{
    // A QLibrary leaves its library loaded when it is destroyed.
    QLibrary library(name, version);
    if (!library.load())
        throw Failure(UnloadableKind + QStringLiteral(": ") + library.errorString());
    CurlLibrary curl;
    resolve(library, curl.globalInit, "curl_global_init");
    resolve(library, curl.easyInit, "curl_easy_init");
    resolve(library, curl.easySetopt, "curl_easy_setopt");
    resolve(library, curl.easyPerform, "curl_easy_perform");
    resolve(library, curl.easyGetinfo, "curl_easy_getinfo");
    resolve(library, curl.easyHeader, "curl_easy_header");
    resolve(library, curl.easyStrerror, "curl_easy_strerror");
    resolve(library, curl.easyCleanup, "curl_easy_cleanup");
    resolve(library, curl.slistAppend, "curl_slist_append");
    resolve(library, curl.slistFreeAll, "curl_slist_free_all");
    return curl;
}

const CurlLibrary &curlLibrary()
{
    // A function-local static loads it once and thread-safely; a throw leaves it to the next call.
    static const CurlLibrary curl = loadCurlLibrary(QStringLiteral("libcurl"), 4);
    return curl;
}
