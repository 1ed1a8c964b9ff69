/*
 * Checks how a request target is split into path and query: an http or https scheme is matched in
 * either case and dropped together with the authority, and the first question mark, if there is
 * one, ends the path.
 */
#include "server/requesttarget.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestTarget, SplitsTheOriginOrAbsoluteFormAtTheQuestionMark)
{
    const struct
    {
        const char *target;
        const char *path;
        // Empty both without a question mark and when nothing follows it; a later one belongs to
        // the query, so /a?b?c gives b?c.
        const char *query;
    } cases[] = {
        {"/tah?id=1&pohyb=L", "/tah", "id=1&pohyb=L"},
        {"/start", "/start", ""},
        {"/start?", "/start", ""},
        {"/a?b?c", "/a", "b?c"},
        {"http://127.0.0.1:8080/tah?id=1", "/tah", "id=1"},
        {"HTTP://Hra.example.cz/start", "/start", ""},
        {"https://[::1]:80/start?x", "/start", "x"},
        {"http://127.0.0.1:8080", "", ""},
        {"http://127.0.0.1:8080?id=1", "", "id=1"},
        // Not a scheme of ours: the whole text is the path, which no game has.
        {"ftp://host/start", "ftp://host/start", ""},
        {"http:/start", "http:/start", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const server::RequestTarget target = server::requestTarget(c.target);
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.query, c.query);
    }
}

} // namespace
