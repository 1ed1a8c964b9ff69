#include "commandline.h"

const char commandLineUsage[] = "Použití: poklady [--autopilot best]\n";

std::variant<CommandLine, QString> parseCommandLine(const QStringList &arguments)
{
    CommandLine commandLine;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        QString value;
        if (argument == u"--autopilot") {
            if (i + 1 == arguments.size())
                return QStringLiteral("Volbě --autopilot chybí hodnota.");
            value = arguments[++i];
        } else if (argument.startsWith(u"--autopilot=")) {
            value = argument.mid(argument.indexOf(u'=') + 1);
        } else if (argument.startsWith(u"-")) {
            return QStringLiteral("Neznámá volba: %1").arg(argument);
        } else {
            return QStringLiteral("Nečekaný argument: %1").arg(argument);
        }
        if (value != u"best")
            return QStringLiteral("Autopilot může být jen best, ne „%1“.").arg(value);
        commandLine.bestAutopilot = true;
    }
    return commandLine;
}
