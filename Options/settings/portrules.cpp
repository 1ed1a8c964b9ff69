/*
 * Limits port numbers to the allowed range and reads them from text.
 */
#include "portrules.h"

#include "base/integerreader.h"

#include <algorithm>

std::int32_t clampPort(std::int32_t value)
{
    return std::clamp(value, MinPort, MaxPort);
}

std::int32_t readPort(QStringView text)
{
    return readInteger(text).value_or(MinPort);
}
