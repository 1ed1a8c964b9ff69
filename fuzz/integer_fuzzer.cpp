/*
 * Reads arbitrary Latin-1 text with readInteger and with a reference built on a regular
 * expression, which must agree on refusals as well as values. A number that was read must also
 * survive decimalText and a second reading.
 */
#include "base/integerreader.h"
#include "require.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <optional>

namespace {

// A second, independent reading of the same syntax to compare with.
std::optional<std::int32_t> referenceReading(const QString &text)
{
    // \z matches only at the very end, where $ would also let a final newline through.
    static const QRegularExpression syntax(
        QStringLiteral("^ *([+-]?)(?:([0-9]+)|(?:\\$|x|X|0x|0X)([0-9A-Fa-f]+))\\z"));
    const QRegularExpressionMatch match = syntax.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == u"-";
    if (match.hasCaptured(2)) {
        QString digits = match.captured(2);
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        // Ten digits hold 2147483647, and longer ones could overflow toLongLong.
        if (digits.size() > 10)
            return std::nullopt;
        const qint64 magnitude = digits.toLongLong();
        const qint64 value = negative ? -magnitude : magnitude;
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    QString digits = match.captured(3);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 8)
        return std::nullopt;
    const auto pattern = static_cast<std::uint32_t>(digits.toULongLong(nullptr, 16));
    // Hex digits are a 32-bit pattern, so $FFFFFFFF reads as -1; the unsigned negation wraps,
    // making -$FFFFFFFF 1.
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto value = readInteger(text);
    require(value == referenceReading(text));
    if (value)
        require(readInteger(decimalText(*value)) == value);
    return 0;
}
