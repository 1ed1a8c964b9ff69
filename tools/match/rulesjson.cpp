/*
 * Writes the rules as a JSON object and reads them back key by key, so a bad value costs only its
 * own rule. A key renamed in just one function would silently fall back to its default.
 */
#include "rulesjson.h"

#include <cstdint>
#include <string>

nlohmann::ordered_json rulesJson(const server::GameRules &rules)
{
    return {{"rivalRule", std::string(server::rivalTargetName(rules.rivalTarget))},
            {"reversedTies", rules.reversedTies},
            {"rivalFirst", rules.rivalFirst},
            {"rivalSteps", rules.rivalSteps},
            {"newTreasures", rules.newTreasures}};
}

server::GameRules rulesFromJson(const nlohmann::json &json)
{
    server::GameRules rules;
    if (!json.is_object())
        return rules;
    const auto flag = [&json](const char *key, bool &to) {
        // Indexing a const json by a missing key is undefined, so contains comes first.
        if (json.contains(key) && json[key].is_boolean())
            to = json[key].get<bool>();
    };
    if (json.contains("rivalRule") && json["rivalRule"].is_string()) {
        // An unknown name keeps the default target.
        if (const auto target = server::rivalTargetNamed(json["rivalRule"].get<std::string>()))
            rules.rivalTarget = *target;
    }
    flag("reversedTies", rules.reversedTies);
    flag("rivalFirst", rules.rivalFirst);
    if (json.contains("rivalSteps") && json["rivalSteps"].is_number_integer()) {
        // Read as 64 bits so that 4294967297 fails the range check instead of narrowing to 1.
        const auto steps = json["rivalSteps"].get<std::int64_t>();
        if (steps >= 1 && steps <= server::MaxRivalSteps)
            rules.rivalSteps = static_cast<int>(steps);
    }
    flag("newTreasures", rules.newTreasures);
    return rules;
}
