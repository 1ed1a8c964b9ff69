#pragma once

#include "game/gamestate.h"
#include "game/replyreader.h"

#include <nlohmann/json.hpp>

#include <vector>

// What the autopilot would do in a state that a series of replies left.
struct AiReportInput
{
    std::vector<ReplyResult> replies; // one per reply file, in order
    TGameState state;
    bool withPlan = true;
};

nlohmann::ordered_json aiReport(const AiReportInput &input);
