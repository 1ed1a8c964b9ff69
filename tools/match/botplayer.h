#pragma once

#include "botprocess.h"
#include "matchgame.h"

#include <QByteArray>

#include <chrono>
#include <optional>
#include <string>

// One reply as a bot reads it: a line with the count of lines, then the lines as the server
// sent them, each ended by a line feed (one is added to a last line without it).
std::string frameReply(const QByteArray &body);

// A bot's answer: one of the four letters, blanks and a carriage return around it allowed.
std::optional<TMove> readBotAnswer(const std::string &line);

// A bot that plays one game: it gets every reply, the last one too, and answers each but the
// last with a move.
class BotPlayer : public ExternalPlayer
{
public:
    // What the first answer may take besides the move's own time: the program's start-up.
    static constexpr std::chrono::milliseconds StartTime{10000};

    // Throws Failure when the bot does not start.
    BotPlayer(const BotLaunch &launch, std::chrono::milliseconds moveTime);

    std::optional<TMove> move(const HttpBody &reply) override;
    void ended(const HttpBody &reply) override;

private:
    [[noreturn]] void fail(BotSilence silence, std::chrono::milliseconds allowed);
    QString goneText();

    BotProcess m_process;
    std::chrono::milliseconds m_moveTime;
    BotProcess::Clock::time_point m_started;
    bool m_answered = false;
};
