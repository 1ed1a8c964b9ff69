#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// A bot's command line split into words as a POSIX shell splits them: blanks separate words,
// '…' keeps everything literally, "…" keeps all but \ before $ ` " \, and \ outside quotes
// keeps the next character. A command that needs more than that, a character that the shell
// would read as a pipe, a list, a redirection, an expansion, a pattern, a comment or an
// assignment, unquoted, runs through /bin/sh -c as written.
struct BotCommand
{
    QStringList words; // the program first; with the shell, "/bin/sh", "-c" and the text
    bool shell = false;
};

// Why the command cannot run, as a line shown above the usage.
struct BotCommandError
{
    QString text;
};

std::variant<BotCommand, BotCommandError> splitBotCommand(const QString &text);

// The words as the bot gets them when it runs in a folder of its own: a program named by a
// relative path, and an argument that names a file or folder in startDir, become absolute
// from startDir, so that "python3 bot.py" finds its script; a program without "/" is looked
// up in PATH.
QStringList botArguments(const BotCommand &command, const QString &startDir);
