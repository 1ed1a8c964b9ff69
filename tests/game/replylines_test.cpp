/*
 * Fixes how a reply is cut into lines and a position line into tokens. In both, a quoted stretch,
 * single or double, hides separators until the same quote returns or the text ends.
 */
#include "game/replylines.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplyLines, CutsAtLineBreaksOutsideQuotes)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    // Empty lines vanish and a NUL ends the text. The non-ASCII rows hold characters whose low
    // byte equals a line break or a quote, such as U+010D and U+2027, so comparing low bytes alone
    // would cut or quote wrongly.
    const Case cases[] = {
        {QStringLiteral("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
        {QStringLiteral("\r\n\r\n a \n\n\rb \r\n"), {" a ", "b "}},
        {QStringLiteral("a'b\r\nc'd\ne"), {"a'b\r\nc'd", "e"}},
        {QStringLiteral("a\"b'\nc\"d\n'x"), {"a\"b'\nc\"d", "'x"}},
        {QStringLiteral("a'b\nc\nd"), {"a'b\nc\nd"}},
        {QStringLiteral("ab''\ncd"), {"ab''", "cd"}},
        {QString::fromUtf16(u"a\u010Db\u010Ac\u0127d"),
         {QString::fromUtf16(u"a\u010Db\u010Ac\u0127d")}},
        {QString::fromUtf16(u"a\u2027\u2022b"), {QString::fromUtf16(u"a\u2027\u2022b")}},
        {QString::fromUtf16(u"a\nb\0c\nd", 7), {"a", "b"}},
        {QString::fromUtf16(u"a'\0'\nd", 6), {"a'"}},
        {QString::fromUtf16(u"\0a\nb", 4), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(replyLines(c.text), c.lines);
    }
}

TEST(ReplyLines, PositionTokensSplitAtBlanksOutsideQuotes)
{
    EXPECT_EQ(positionTokens(u"  3   4 5  "), QStringList({"3", "4", "5"}));
    EXPECT_EQ(positionTokens(u"3\t4 5"), QStringList({"3\t4", "5"}));
    EXPECT_EQ(positionTokens(u"'3 4' \"5 '6\" 7"), QStringList({"'3 4'", "\"5 '6\"", "7"}));
}

} // namespace
