#include "base/failure.h"
#include "support/printers.h"
#include "transport/curllibrary.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

namespace {

// The text of the Failure that loading the library throws, or null when it loads.
QString loadFailure(const QString &name, int version)
{
    try {
        loadCurlLibrary(name, version);
    } catch (const Failure &failure) {
        return failure.text();
    }
    return {};
}

} // namespace

TEST(CurlLibrary, ALibraryThatCannotBeLoadedIsNamedInTheFailure)
{
    EXPECT_EQ(loadFailure(u"libpoklady-missing"_s, 4),
              u"Knihovnu libpoklady-missing nelze načíst"_s);
}

TEST(CurlLibrary, ALibraryWithoutLibcurlsFunctionsFailsOnTheFirstMissingOne)
{
    // zlib is there wherever Qt is, and holds none of libcurl's functions.
    EXPECT_EQ(loadFailure(u"libz"_s, 1), u"Knihovna libz nemá funkci curl_global_init"_s);
}

TEST(CurlLibrary, LibcurlItselfIsLoadedOnce)
{
    const CurlLibrary &curl = curlLibrary();
    EXPECT_STREQ(curl.easyStrerror(CURLE_COULDNT_CONNECT), "Couldn't connect to server");
    EXPECT_EQ(&curlLibrary(), &curl);
}
