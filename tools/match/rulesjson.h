#pragma once

#include "server/gamerules.h"

#include <nlohmann/json.hpp>

// A local server's rules as a saved game's manifest holds them, so that a replay scores the
// game's optimum under the rules it was played by.
nlohmann::ordered_json rulesJson(const server::GameRules &rules);

// The default rules where a key is missing or of another type.
server::GameRules rulesFromJson(const nlohmann::json &json);
