#pragma once

#include "entrant.h"
#include "matchgame.h"

#include "server/gamerules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

struct MatchOptions
{
    QString host = QStringLiteral("127.0.0.1");
    std::int32_t port = 8080;
    std::int32_t games = 1;
    MatchStrategy strategy = MatchStrategy::greedy; // the first of the strategies given
    std::vector<Entrant> entrants; // the strategies, then the bots, in the order given
    std::int32_t botTimeMs = 1000; // per move
    QString replayDir;             // set: the saved game to show, and nothing else
    bool local = false;
    std::optional<std::uint64_t> seed;
    // Handed to the local servers; unset, each server's own default stands.
    bool rival = false;
    std::optional<std::int32_t> treasures;
    std::optional<std::int32_t> moves;
    server::GameRules rules;
    bool json = false;
    QString saveDir; // empty: replies are not saved
    std::int32_t jobs = 1;
    bool watch = false;
    std::int32_t delayMs = 200; // between the moves of a watched game, slow enough to follow
    // For connecting and for each reply, so that a silent server cannot stall a batch.
    std::int32_t timeoutSeconds = 10;
};

// Whether the run reports entrant by entrant, with their statistics and comparisons: with
// several entrants or a bot; otherwise the report is the one of a single strategy.
bool reportsEntrants(const MatchOptions &options);

extern const char matchUsage[];
extern const char matchVersion[];

struct HelpRequest
{
};

struct VersionRequest
{
};

// Why the arguments were refused, as the line shown above the usage.
struct OptionsError
{
    QString text;
};

using ParsedOptions = std::variant<MatchOptions, HelpRequest, VersionRequest, OptionsError>;

// The arguments without the program's name. A value follows its option as the next argument
// or after "=".
ParsedOptions parseMatchOptions(const QStringList &arguments);
