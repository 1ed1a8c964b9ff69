/*
 * Splits arbitrary UTF-8 text with splitBotCommand and checks each command that comes out. A shell
 * command must hand the whole text unchanged to /bin/sh -c, while a plain one must give the same
 * words after being quoted and split again.
 */
#include "match/botcommand.h"
#include "require.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace {

// Each word in single quotes, a quote itself written as '\'', which a shell reads back as the
// same words.
QString quoted(const QStringList &words)
{
    QString text;
    // The word it's becomes 'it'\''s', and an empty word stays as ''.
    for (const QString &word : words)
        text +=
            u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + QStringLiteral("' ");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto split = splitBotCommand(text);
    const auto *command = std::get_if<BotCommand>(&split);
    // Refused text has no words to check.
    if (!command)
        return 0;
    require(!command->words.isEmpty());
    if (command->shell) {
        require(command->words == QStringList({"/bin/sh", "-c", text}));
        return 0;
    }
    const auto again = splitBotCommand(quoted(command->words));
    const auto *same = std::get_if<BotCommand>(&again);
    require(same && !same->shell && same->words == command->words);
    return 0;
}
