/*
 * Loads a shared library at run time and hands out its functions as a table of pointers. Every
 * entry is resolved before loadCurlLibrary returns, and a missing one throws, so callers of
 * curlLibrary() need no null checks.
 */
#include "curllibrary.h"
#include "base/failure.h"

#include <QLibrary>
#include <QString>

namespace {

template <typename Function>
void resolve(QLibrary &library, const QString &libraryName, Function &function, const char *name)
{
    // The cast takes its type from the field passed in, and nothing checks that name belongs to
    // that field, so each call must pair the two correctly.
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        throw Failure(QStringLiteral("Knihovna %1 nemá funkci %2")
                          .arg(libraryName, QString::fromLatin1(name)));
}

} // namespace

CurlLibrary loadCurlLibrary(const QString &name, int version)
{
    // A QLibrary leaves its library loaded when it is destroyed.
    QLibrary library(name, version);
    // Loading explicitly, before any resolve, lets a missing library be reported as such and not
    // as a missing function.
    if (!library.load())
        throw Failure(QStringLiteral("Knihovnu %1 nelze načíst").arg(name));
    CurlLibrary curl;
    resolve(library, name, curl.globalInit, "curl_global_init");
    resolve(library, name, curl.easyInit, "curl_easy_init");
    resolve(library, name, curl.easySetopt, "curl_easy_setopt");
    resolve(library, name, curl.easyPerform, "curl_easy_perform");
    resolve(library, name, curl.easyGetinfo, "curl_easy_getinfo");
    resolve(library, name, curl.easyHeader, "curl_easy_header");
    resolve(library, name, curl.easyStrerror, "curl_easy_strerror");
    resolve(library, name, curl.easyCleanup, "curl_easy_cleanup");
    resolve(library, name, curl.slistAppend, "curl_slist_append");
    resolve(library, name, curl.slistFreeAll, "curl_slist_free_all");
    return curl;
}

const CurlLibrary &curlLibrary()
{
    // A function-local static loads it once and thread-safely; a throw leaves it to the next call.
    static const CurlLibrary curl = loadCurlLibrary(QStringLiteral("libcurl"), 4);
    return curl;
}
