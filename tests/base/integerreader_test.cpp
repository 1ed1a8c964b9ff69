/*
 * Checks the conversion between text and 32-bit integers in both directions. A table feeds
 * readInteger accepted and rejected spellings, an empty optional standing for rejection, and
 * decimalText is compared with exact strings up to both ends of the range.
 */
#include "base/integerreader.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

struct Case
{
    const char16_t *text;
    std::optional<std::int32_t> expected;
};

constexpr auto invalid = std::nullopt;
constexpr std::int32_t minInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maxInt = std::numeric_limits<std::int32_t>::max();

TEST(IntegerReader, ReadsExactlyTheNumbersOfItsSyntax)
{
    // Decimal input must fit the signed range, but hexadecimal input is a 32-bit pattern:
    // $FFFFFFFF reads as -1, and a minus in front turns it into 1. Leading zeros do not count
    // towards overflow, so $000000001 is 1 while $100000000 is rejected. Spaces may only lead, and
    // a sign comes before the prefix.
    const Case cases[] = {
        {u"0", 0},
        {u"42", 42},
        {u"007", 7},
        {u"+5", 5},
        {u"-5", -5},
        {u"-0", 0},
        {u"   12", 12},
        {u"  -12", -12},
        {u"2147483647", maxInt},
        {u"-2147483648", minInt},
        {u"2147483648", invalid},
        {u"-2147483649", invalid},
        {u"99999999999", invalid},
        {u"00000000000000000001", 1},
        {u"$A", 10},
        {u"$a", 10},
        {u"x1", 1},
        {u"X1", 1},
        {u"0x1F", 31},
        {u"$19", 25},
        {u"0X1f", 31},
        {u"+$10", 16},
        {u"-$10", -16},
        {u" $7FFFFFFF", maxInt},
        {u"$FFFFFFFF", -1},
        {u"-$FFFFFFFF", 1},
        {u"$80000000", minInt},
        {u"-$80000000", minInt},
        {u"$000000001", 1},
        {u"0x00000000FFFFFFFF", -1},
        {u"$100000000", invalid},
        {u"", invalid},
        {u"   ", invalid},
        {u"+", invalid},
        {u"-", invalid},
        {u"$", invalid},
        {u"x", invalid},
        {u"0x", invalid},
        {u"-$", invalid},
        {u"12 ", invalid},
        {u"1 2", invalid},
        {u"+-5", invalid},
        {u"--5", invalid},
        {u"- 5", invalid},
        {u"\t5", invalid},
        {u"\u00A05", invalid},
        {u"1.5", invalid},
        {u"5a", invalid},
        {u"$G", invalid},
        {u"XX", invalid},
        {u"x.", invalid},
        {u"$-5", invalid},
        {u"00x5", invalid},
        {u"\uFF15", invalid},
    };
    for (const Case &c : cases) {
        // fromUtf16 without a length stops at the first zero character, so a case cannot contain
        // one.
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(readInteger(text), c.expected);
    }
}

TEST(IntegerReader, StopsAtTheStringViewEnd)
{
    // The view does not own its characters, so the string needs a name to outlive it. Reading past
    // the view would meet 456.
    const QString text = QStringLiteral("123456");
    EXPECT_EQ(readInteger(QStringView(text).left(3)), 123);
}

TEST(DecimalText, WritesPlainDecimalWithSign)
{
    EXPECT_EQ(decimalText(0), QStringLiteral("0"));
    EXPECT_EQ(decimalText(8080), QStringLiteral("8080"));
    EXPECT_EQ(decimalText(-1), QStringLiteral("-1"));
    // The minimum has no positive counterpart in 32 bits, so negating it before writing the digits
    // would overflow.
    EXPECT_EQ(decimalText(minInt), QStringLiteral("-2147483648"));
    EXPECT_EQ(decimalText(maxInt), QStringLiteral("2147483647"));
}

} // namespace
