/*
 * Pins down the exact text of a request log line, which requestLogLine builds from a method, a
 * target and a status: blanks and bytes outside printable ASCII become percent escapes, and a long
 * target is cut.
 */
#include "server/requestlog.h"

#include <gtest/gtest.h>

namespace {

using namespace server;

TEST(RequestLog, WritesEveryByteOutsidePrintableAsciiAsAnEscape)
{
    struct Case
    {
        std::string_view method;
        // A view carries its length, so the target with a NUL inside keeps its 3 bytes and has to
        // come out as /%00x.
        std::string_view target;
        int status;
        const char *line;
    };
    const Case cases[] = {
        {"GET", "/tah?id=1&pohyb=L", 200, "GET /tah?id=1&pohyb=L 200"},
        {"GET", "/nic", 404, "GET /nic 404"},
        {"G T", "/a b", 405, "G%20T /a%20b 405"},
        {"GET", "/\r\n\x1b[31m\x7f", 404, "GET /%0D%0A%1B[31m%7F 404"},
        {"GET", "/\xc5\xbe", 404, "GET /%C5%BE 404"},
        {"GET", std::string_view("/\0x", 3), 404, "GET /%00x 404"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(requestLogLine(c.method, c.target, c.status), c.line);
    }
}

TEST(RequestLog, CutsALongTargetAfterItsFirst256Bytes)
{
    const std::string shown = "/" + std::string(255, 'x');
    EXPECT_EQ(requestLogLine("GET", shown, 404), "GET " + shown + " 404");
    // Byte 257, \xc5, lies past the cut, so no %C5 shows before the ellipsis.
    EXPECT_EQ(requestLogLine("GET", shown + "\xc5" + std::string(100'000, 'y'), 404),
              "GET " + shown + "… 404");
}

} // namespace
