#pragma once

#include <QStringView>

#include <cstdint>

constexpr std::int32_t MinPort = 1;
constexpr std::int32_t MaxPort = 65535;

// What the port field holds once a value is set into it.
std::int32_t clampPort(std::int32_t value);

// The port field's value as requests and the settings file see it: not clamped, and text
// that the integer reader rejects reads as the minimum.
std::int32_t readPort(QStringView text);
