#pragma once

#include "botcommand.h"
#include "matchgame.h"

#include <QString>

#include <optional>

// Who plays a run's games: a built-in strategy or a bot.
struct Entrant
{
    std::optional<MatchStrategy> strategy; // none: the bot
    QString botText;                       // the bot's command as given
    BotCommand bot;
};

const char *strategyName(MatchStrategy strategy);

// The strategy's name or the bot's command.
QString entrantName(const Entrant &entrant);
