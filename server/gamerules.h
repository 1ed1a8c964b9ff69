#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The treasure that the rival walks to.
enum class RivalTarget {
    Nearest,      // the fewest steps away
    ValuePerStep, // the most value per step of its walk
    MostValuable, // the highest value, the nearest of equal ones
    CollectAll,   // the nearest, also while it carries something: home only when none is left
};

struct RivalTargetName
{
    RivalTarget target;
    std::string_view name;
};

// The names that --rival-rule takes, the default first.
inline constexpr std::array<RivalTargetName, 4> RivalTargetNames{{
    {RivalTarget::Nearest, "nearest"},
    {RivalTarget::ValuePerStep, "value-per-step"},
    {RivalTarget::MostValuable, "most-valuable"},
    {RivalTarget::CollectAll, "collect-all"},
}};

inline constexpr int MaxRivalSteps = 10;

// The rules that options change; the defaults are the rules of a server without them.
struct GameRules
{
    RivalTarget rivalTarget = RivalTarget::Nearest;
    // Of equal treasures the bottommost, then rightmost, and of the moves that shorten its
    // walk the first of up, down, right, left.
    bool reversedTies = false;
    // The rival's steps come before the player's accepted move is carried out.
    bool rivalFirst = false;
    int rivalSteps = 1; // each accepted move, 1 to MaxRivalSteps
    // Each pick-up deals a new treasure, from the game's seed.
    bool newTreasures = false;

    friend bool operator==(const GameRules &, const GameRules &) = default;
};

std::optional<RivalTarget> rivalTargetNamed(std::string_view name);
std::string_view rivalTargetName(RivalTarget target);

// The poklady-server options that set these rules; none for the defaults.
std::vector<std::string> ruleArguments(const GameRules &rules);

} // namespace server
