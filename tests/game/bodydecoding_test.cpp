/*
 * Pins down how the bytes of a reply body become text. The cases first cover recognising a UTF-8
 * charset in a content type, then the strict decoder, which gives an empty string for a body with
 * any malformed sequence. The last test joins the two: the content type selects either UTF-8
 * decoding or one character per byte.
 */
#include "game/bodydecoding.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

TEST(BodyDecoding, RecognisesTheUtf8CharsetInAnyCase)
{
    struct Case
    {
        const char *contentType;
        bool utf8;
    };
    const Case cases[] = {
        {"text/plain; charset=UTF-8", true},
        {"text/plain;charset=utf-8", true},
        {"text/plain; CharSet=Utf8", true},
        {"text/plain; charset=\"utf-8\"", true},
        {"text/plain; format=flowed; charset=UTF8", true},
        {"text/plain; charset = UTF-8 ", true},
        {"text/plain", false},
        {"", false},
        {"text/plain; charset=ISO-8859-1", false},
        {"text/plain; charset=UTF-16", false},
        {"text/plain; charset=utf-8x", false},
        {"text/utf-8", false},
        {"text/plain; xcharset=UTF-8", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(namesUtf8Charset(c.contentType), c.utf8);
    }
}

TEST(BodyDecoding, DecodesStrictUtf8AndKeepsTheByteOrderMark)
{
    EXPECT_EQ(decodeUtf8Body("Chyba: \xC4\x8D\xF0\x9F\x8E\xB2"),
              QString::fromUtf16(u"Chyba: \u010D\U0001F3B2"));
    EXPECT_EQ(decodeUtf8Body("\xEF\xBB\xBF"
                             "12"),
              QChar(0xFEFF) + QStringLiteral("12"));
    EXPECT_EQ(decodeUtf8Body("12\r\n\xC4"), QString());
    EXPECT_EQ(decodeUtf8Body("\xFF"
                             "12"),
              QString());
    // These three bytes would encode the surrogate U+D800, which strict UTF-8 forbids.
    EXPECT_EQ(decodeUtf8Body("\xED\xA0\x80"), QString());
}

TEST(BodyDecoding, DecodesOneCharacterPerByteWithoutUtf8Charset)
{
    // The explicit length keeps the NUL and the z after it; a length measured as for a C string
    // would stop at 5.
    const QByteArray body("\xEF\xBB\xBF\xC4\x8D\x00z", 7);
    const QString text = decodeBody(body, "text/plain");
    ASSERT_EQ(text.size(), 7);
    EXPECT_EQ(text[0], QChar(0xEF));
    EXPECT_EQ(text[4], QChar(0x8D));
    EXPECT_EQ(text[5], QChar(0));
    EXPECT_EQ(decodeBody("\xC4\x8D", "text/plain; charset=utf-8"), QString(QChar(0x010D)));
}

} // namespace
