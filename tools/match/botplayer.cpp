/*
 * Plays one game through an external program: each server reply is framed and sent to the process,
 * and one line is read back as a move. Every way of getting no valid move ends in a Failure with a
 * message for the user. The first answer also has the start-up time, and m_answered switches to
 * the plain move time after it. ended() delivers the final reply and closes the process down
 * without reading an answer.
 */
#include "botplayer.h"

#include "base/failure.h"

#include <algorithm>

namespace {

// A bot's line as the table can show it: printable, short.
QString shownLine(const std::string &line)
{
    constexpr qsizetype Shown = 40;
    QString text = QString::fromUtf8(line);
    for (QChar &c : text)
        if (!c.isPrint())
            c = u'?';
    return text.size() > Shown ? text.left(Shown) + QStringLiteral("…") : text;
}

} // namespace

std::string frameReply(const QByteArray &body)
{
    std::string lines = body.toStdString();
    if (!lines.empty() && lines.back() != '\n')
        lines += '\n';
    // Counted after the missing line feed is added: "ab\ncd" is sent as "2\nab\ncd\n", and an
    // empty body as "0\n".
    const auto count = std::count(lines.begin(), lines.end(), '\n');
    return std::to_string(count) + '\n' + lines;
}

std::optional<TMove> readBotAnswer(const std::string &line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    // Equal positions mean exactly one character besides the blanks: " L\r" passes with 1 and 1,
    // "LL" fails with 0 and 1.
    if (first == std::string::npos || first != last)
        return std::nullopt;
    switch (line[first]) {
    case 'L':
        return TMove::doleva;
    case 'P':
        return TMove::doprava;
    case 'D':
        return TMove::dolu;
    case 'N':
        return TMove::nahoru;
    default:
        return std::nullopt;
    }
}

BotPlayer::BotPlayer(const BotLaunch &launch, std::chrono::milliseconds moveTime)
    : m_process(launch), m_moveTime(moveTime), m_started(BotProcess::Clock::now())
{}

std::optional<TMove> BotPlayer::move(const HttpBody &reply)
{
    const std::chrono::milliseconds allowed = m_answered ? m_moveTime : StartTime + m_moveTime;
    // The first deadline runs from the launch, not from this call: with a move time of 500 ms it
    // falls 10500 ms after m_started. Sending and receiving share the one deadline.
    const auto deadline = (m_answered ? BotProcess::Clock::now() : m_started) + allowed;
    if (!m_process.send(frameReply(reply.bytes), deadline))
        fail(m_process.inputClosed() ? BotSilence::outputClosed : BotSilence::timedOut, allowed);
    BotSilence silence{};
    const std::optional<std::string> line = m_process.receiveLine(deadline, silence);
    if (!line)
        fail(silence, allowed);
    const std::optional<TMove> answer = readBotAnswer(*line);
    if (!answer)
        throw Failure(QStringLiteral("Bot odpověděl „%1“, což není tah L, P, D ani N.")
                          .arg(shownLine(*line)));
    m_answered = true;
    return answer;
}

void BotPlayer::ended(const HttpBody &reply)
{
    // The bot learns how its game ended, and may then end by itself.
    m_process.send(frameReply(reply.bytes), BotProcess::Clock::now() + m_moveTime);
    m_process.finish(m_moveTime);
}

void BotPlayer::fail(BotSilence silence, std::chrono::milliseconds allowed)
{
    switch (silence) {
    case BotSilence::timedOut:
        throw Failure(
            m_answered
                ? QStringLiteral("Bot neodpověděl do %1 ms.").arg(allowed.count())
                : QStringLiteral("Bot neodpověděl do %1 ms od spuštění.").arg(allowed.count()));
    case BotSilence::lineTooLong:
        throw Failure(
            QStringLiteral("Bot poslal řádek delší než %1 bajtů.").arg(BotProcess::LineLimit));
    case BotSilence::outputClosed:
        break;
    }
    throw Failure(goneText());
}

QString BotPlayer::goneText()
{
    // The exit is asked for first because a dead bot has its pipes closed too, and how it ended
    // says more than that.
    const QString exit = m_process.exitDescription();
    if (!exit.isEmpty())
        return QStringLiteral("Bot %1, aniž odpověděl.").arg(exit);
    return m_process.inputClosed() ? QStringLiteral("Bot zavřel svůj standardní vstup.")
                                   : QStringLiteral("Bot zavřel svůj standardní výstup.");
}
