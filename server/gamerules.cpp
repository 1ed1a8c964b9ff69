/*
 * Translates rival targets to and from their option names through the one table RivalTargetNames,
 * and writes a set of rules as command-line options.
 */
#include "gamerules.h"

#include <algorithm>

namespace server {

// The name must match exactly: "Nearest" with a capital gives no value.
std::optional<RivalTarget> rivalTargetNamed(std::string_view name)
{
    const auto found =
        std::find_if(RivalTargetNames.begin(), RivalTargetNames.end(),
                     [name](const RivalTargetName &entry) { return entry.name == name; });
    if (found == RivalTargetNames.end())
        return std::nullopt;
    return found->target;
}

// Each RivalTarget needs its row in RivalTargetNames, since the search result is dereferenced
// without a test for the end.
std::string_view rivalTargetName(RivalTarget target)
{
    return std::find_if(RivalTargetNames.begin(), RivalTargetNames.end(),
                        [target](const RivalTargetName &entry) { return entry.target == target; })
        ->name;
}

// Only what differs from the defaults is written, so these tests must follow GameRules' initial
// values. With rivalFirst set and rivalSteps 3 the result is --rival-first, --rival-steps, 3.
std::vector<std::string> ruleArguments(const GameRules &rules)
{
    std::vector<std::string> arguments;
    if (rules.rivalTarget != RivalTarget::Nearest)
        arguments.insert(arguments.end(),
                         {"--rival-rule", std::string(rivalTargetName(rules.rivalTarget))});
    if (rules.reversedTies)
        arguments.push_back("--rival-reversed-ties");
    if (rules.rivalFirst)
        arguments.push_back("--rival-first");
    if (rules.rivalSteps != 1)
        arguments.insert(arguments.end(), {"--rival-steps", std::to_string(rules.rivalSteps)});
    if (rules.newTreasures)
        arguments.push_back("--new-treasures");
    return arguments;
}

} // namespace server
