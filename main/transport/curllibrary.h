#pragma once

#include <curl/curl.h>

class QString;

// The libcurl functions that the transport calls. libcurl is loaded at the first request, not
// with the program: it and the libraries it brings in would otherwise add to every start-up.
struct CurlLibrary
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_header) easyHeader = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// Loads the library as QLibrary names it ("libcurl" and 4 are libcurl.so.4), never to unload it;
// throws Failure, in Czech and naming the library, when it cannot be loaded or lacks one of
// the functions.
CurlLibrary loadCurlLibrary(const QString &name, int version);

// libcurl itself, loaded by the first call; a call after a failed one tries again.
const CurlLibrary &curlLibrary();
