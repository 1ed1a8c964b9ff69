/*
 * Splits a bot's command line into words in one pass, noting on the way whether a real shell is
 * needed, and then fits the words to a bot that runs in another folder. A command that needs the
 * shell drops the split words and keeps the original text, which the second step leaves untouched.
 * Unclosed quotes and an empty command come back as an error value instead of an exception.
 */
#include "botcommand.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Unquoted anywhere, these make the shell do more than split words.
bool needsShell(QChar c)
{
    return QStringView(u"|&;<>()$`*?[\n").contains(c);
}

} // namespace

std::variant<BotCommand, BotCommandError> splitBotCommand(const QString &text)
{
    BotCommand command;
    QString word;
    // Tells an empty quoted word from no word at all: in "bot '' x" the quotes set it, so the
    // result has three words.
    bool inWord = false;
    bool shell = false;
    const auto endWord = [&] {
        if (inWord)
            command.words << word;
        word.clear();
        inWord = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isBlank(c)) {
            endWord();
        } else if (c == u'\'') {
            const qsizetype close = text.indexOf(u'\'', i + 1);
            if (close < 0)
                return BotCommandError{QStringLiteral("Příkaz bota má neuzavřený apostrof.")};
            // Appended, not started anew, so adjacent pieces join: a'b c'd gives the one word "ab
            // cd".
            word += text.mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == u'"') {
            inWord = true;
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'$' || text[i] == u'`')
                    shell = true;
                // Stepping over the backslash here appends the next character without the test
                // above, so an escaped $ does not ask for the shell.
                if (text[i] == u'\\' && i + 1 < text.size() &&
                    QStringView(u"$`\"\\\n").contains(text[i + 1]))
                    ++i;
                word += text[i];
            }
            if (i >= text.size())
                return BotCommandError{QStringLiteral("Příkaz bota má neuzavřené uvozovky.")};
        } else if (c == u'\\') {
            if (i + 1 < text.size()) {
                word += text[++i];
                inWord = true;
            }
        } else {
            // A comment or a home folder only where a word begins; an assignment before the
            // program.
            if (needsShell(c) || (!inWord && (c == u'#' || c == u'~')) ||
                (c == u'=' && command.words.isEmpty() && !word.isEmpty()))
                shell = true;
            word += c;
            inWord = true;
        }
    }
    endWord();
    if (command.words.isEmpty())
        return BotCommandError{QStringLiteral("Příkaz bota je prázdný.")};
    if (shell)
        command = {{QStringLiteral("/bin/sh"), QStringLiteral("-c"), text}, true};
    return command;
}

QStringList botArguments(const BotCommand &command, const QString &startDir)
{
    if (command.shell)
        return command.words;
    const QDir start(startDir);
    QStringList words = command.words;
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString &word = words[i];
        // An empty argument would otherwise resolve to startDir itself.
        if (word.isEmpty() || QDir::isAbsolutePath(word))
            continue;
        // With startDir /work, "./bot" becomes /work/bot whether or not it exists, while "python3"
        // is left for the PATH search.
        const bool relativeProgram = i == 0 && word.contains(u'/');
        if (relativeProgram || (i > 0 && QFileInfo::exists(start.filePath(word))))
            word = QDir::cleanPath(start.absoluteFilePath(word));
    }
    return words;
}
