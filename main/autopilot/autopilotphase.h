#pragma once

#include <cstdint>

// Where the autopilot stands between two steps.
enum class TAutopilotPhase : std::uint8_t { apChooseTarget = 0, apToTreasure = 1, apToHome = 2 };
