#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The one text-to-number conversion of the program: leading U+0020 blanks, one optional
// sign, decimal digits or a hexadecimal marker ("$", "x", "X", "0x", "0X") with at most
// eight significant digits, and nothing after. No value when the text is not such a number.
std::optional<std::int32_t> readInteger(QStringView text);

// No leading zeros, no grouping, "-" when negative.
QString decimalText(std::int32_t value);
