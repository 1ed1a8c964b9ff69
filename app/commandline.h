#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <variant>

class QProcessEnvironment;

// What the command line sets at start-up; what it leaves unset comes from "config.ini".
struct StartOptions
{
    std::optional<QString> host;
    std::optional<std::int32_t> port; // clamped, as the port field holds it
    bool bestAutopilot = false;       // "--autopilot best"; the greedy autopilot otherwise
};

struct HelpRequest
{
};

struct VersionRequest
{
};

// Why the arguments were refused, as the line shown above the usage.
struct CommandLineError
{
    QString text;
};

using CommandLine = std::variant<StartOptions, HelpRequest, VersionRequest, CommandLineError>;

// argv without the program's name, in the locale's encoding.
QStringList commandLineArguments(int argc, const char *const *argv);

// The arguments without the program's name. A value follows its option as the next argument
// or after "=".
CommandLine parseCommandLine(const QStringList &arguments);

// The text that --help prints.
QString usageText();

// The text that --version prints.
QString versionText();

// Whether a window can be shown: a platform is named, or an X or Wayland display is set.
bool displayAvailable(const QProcessEnvironment &environment);

// What is answered before a window exists: help, the version, refused arguments (exit code 2)
// and a missing display (exit code 1). None when the program is to go on with StartOptions.
std::optional<int> answerBeforeWindows(const CommandLine &command,
                                       const QProcessEnvironment &environment, std::ostream &out,
                                       std::ostream &err);
