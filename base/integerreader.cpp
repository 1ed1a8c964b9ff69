/*
 * Turns text into a signed 32-bit number and back, and reports a failed parse as an empty
 * optional. readInteger strips the blanks and the sign, lets the marker's length choose between
 * the hexadecimal and the decimal reader, and applies the sign itself, so both readers see bare
 * digits and return unsigned values. Negation is done in unsigned arithmetic, where it wraps
 * instead of overflowing.
 */
#include "integerreader.h"

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The length of the hexadecimal marker at the start of text, 0 when there is none.
qsizetype hexMarkerLength(QStringView text)
{
    if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X'))
        return 1;
    if (text.startsWith(u"0x") || text.startsWith(u"0X"))
        return 2;
    return 0;
}

std::optional<std::uint32_t> readHexPattern(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        // Leading zeros do not count: "$0000000001" is 1, while a ninth significant digit is
        // refused before the shift could push bits out.
        if (significant > 0 || digit > 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    return pattern;
}

// The magnitude, up to 2^31 so that the most negative number fits.
std::optional<std::uint32_t> readDecimalMagnitude(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (u - '0');
        // Checked after every digit, so the 64-bit sum cannot overflow however long the text is.
        if (magnitude > 0x80000000u)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(magnitude);
}

} // namespace

std::optional<std::int32_t> readInteger(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.mid(1);

    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }

    if (const qsizetype marker = hexMarkerLength(text); marker > 0) {
        const auto pattern = readHexPattern(text.mid(marker));
        if (!pattern)
            return std::nullopt;
        // The pattern is a signed 32-bit value; "-" negates it with wrap-around.
        const std::uint32_t bits = negative ? 0u - *pattern : *pattern;
        // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(bits);
    }

    const auto magnitude = readDecimalMagnitude(text);
    // 2147483648 passes only with a minus sign, where 0u - 0x80000000 keeps the pattern of the
    // lowest number.
    if (!magnitude || (!negative && *magnitude > 0x7FFFFFFFu))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

QString decimalText(std::int32_t value)
{
    return QString::number(value);
}
