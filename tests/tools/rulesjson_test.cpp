/*
 * Writes game rules to JSON text, reads them back and compares the whole structure, then feeds the
 * reader JSON it must turn down. A value it cannot take leaves the default.
 */
#include "match/rulesjson.h"

#include <gtest/gtest.h>

namespace {

using server::GameRules;
using server::RivalTarget;

// As a saved game's manifest holds it: written, then read back from its text.
GameRules readBack(const GameRules &rules)
{
    return rulesFromJson(nlohmann::json::parse(rulesJson(rules).dump()));
}

TEST(RulesJson, ReadsBackEveryRuleItWrites)
{
    // Between them the rows set every flag both ways and take the step count from 1 to
    // MaxRivalSteps.
    const GameRules cases[] = {
        {},
        {RivalTarget::ValuePerStep, true, false, 3, false},
        {RivalTarget::CollectAll, false, true, server::MaxRivalSteps, true},
        {RivalTarget::MostValuable, true, true, 1, true},
    };
    for (const GameRules &rules : cases) {
        SCOPED_TRACE(rulesJson(rules).dump());
        EXPECT_TRUE(readBack(rules) == rules);
    }
}

TEST(RulesJson, KeepsTheDefaultOfARuleItCannotRead)
{
    for (const char *text : {"null", "[]", R"({"rivalRule": "farthest"})", R"({"rivalRule": 2})",
                             R"({"rivalSteps": 0})", R"({"rivalSteps": 2.5})",
                             R"({"newTreasures": "yes"})", R"({"reversedTies": 1})"}) {
        SCOPED_TRACE(text);
        // Comparing whole structures also shows that the unreadable value disturbs no other rule.
        EXPECT_TRUE(rulesFromJson(nlohmann::json::parse(text)) == GameRules{});
    }
    GameRules tooMany;
    tooMany.rivalSteps = server::MaxRivalSteps + 1;
    // One step too many falls back to 1; it is not cut down to MaxRivalSteps.
    EXPECT_EQ(readBack(tooMany).rivalSteps, 1);
}

} // namespace
