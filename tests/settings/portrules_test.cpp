/*
 * Checks the two separate steps from text to port: readPort turns text into a number without
 * limiting it, and clampPort brings a number into the range from 1 to 65535.
 */
#include "settings/portrules.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PortRules, ClampingBringsAValueIntoOneTo65535)
{
    const struct
    {
        std::int32_t value;
        std::int32_t expected;
    } cases[] = {
        {std::numeric_limits<std::int32_t>::min(), 1},
        {-5, 1},
        {0, 1},
        {1, 1},
        {8080, 8080},
        {65535, 65535},
        {65536, 65535},
        {std::numeric_limits<std::int32_t>::max(), 65535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(clampPort(c.value), c.expected);
    }
}

// Text that is no whole number, or does not fit 32 bits like 99999999999, gives 1, while 0, -5 and
// 70000 come through unchanged. Blanks are accepted in front but not behind, and both 0x and $
// introduce hexadecimal digits.
TEST(PortRules, ReadingDoesNotClampAndRejectedTextReadsAsOne)
{
    const struct
    {
        const char16_t *text;
        std::int32_t expected;
    } cases[] = {
        {u"8080", 8080}, {u"0", 0},         {u"70000", 70000},   {u"-5", -5}, {u"0x50", 80},
        {u"", 1},        {u"-", 1},         {u"1.5", 1},         {u"abc", 1}, {u"80 ", 1},
        {u" 80", 80},    {u"$FFFF", 65535}, {u"99999999999", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(readPort(c.text), c.expected);
    }
}

} // namespace
