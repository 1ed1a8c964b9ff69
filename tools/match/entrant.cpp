/*
 * Names a player for the reports: a built-in strategy by a fixed word, which takes precedence,
 * otherwise the bot's command as typed.
 */
#include "entrant.h"

const char *strategyName(MatchStrategy strategy)
{
    switch (strategy) {
    case MatchStrategy::greedy:
        return "greedy";
    case MatchStrategy::plan:
        return "plan";
    case MatchStrategy::best:
        return "best";
    }
    return "";
}

QString entrantName(const Entrant &entrant)
{
    return entrant.strategy ? QString::fromLatin1(strategyName(*entrant.strategy))
                            : entrant.botText;
}
