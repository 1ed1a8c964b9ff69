#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// What the command line asks of the window.
struct CommandLine
{
    bool bestAutopilot = false; // "--autopilot best"
};

extern const char commandLineUsage[];

// The arguments without the program's name; the Czech reason when they are refused. A value
// follows its option as the next argument or after "=".
std::variant<CommandLine, QString> parseCommandLine(const QStringList &arguments);
