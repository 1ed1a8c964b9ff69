/*
 * Turns the program's arguments into start options, a help request, a version request or an error,
 * and answers whatever needs no window. The parser and the help text share one table of options,
 * so a new row there is both accepted and listed. Each row's setter checks its value and stores it
 * in the options. The parsed command then goes to answerBeforeWindows(), which returns an exit
 * code when the program is to end, or nothing when the windows may open.
 */
#include "commandline.h"

#include "base/integerreader.h"
#include "settings/portrules.h"

#include <QProcessEnvironment>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Stores the option's value; gives the reason when the value is refused.
using SetValue = std::optional<QString> (*)(const QString &value, StartOptions &options);

// The texts are views, so they must point at storage that outlives the table, as the literals in
// it do.
struct ValueOption
{
    QStringView name;
    QStringView valueName;
    QStringView help;
    SetValue set;
};

std::optional<QString> setHost(const QString &value, StartOptions &options)
{
    if (value.isEmpty())
        return u"Adresa serveru nesmí být prázdná."_s;
    options.host = value;
    return std::nullopt;
}

std::optional<QString> setPort(const QString &value, StartOptions &options)
{
    const std::optional<std::int32_t> port = readInteger(value);
    if (!port)
        return u"Port musí být celé číslo, ne „%1“."_s.arg(value);
    // Only text that is no integer is refused; a number out of range is moved to the nearest
    // limit, so 70000 becomes 65535.
    options.port = clampPort(*port);
    return std::nullopt;
}

std::optional<QString> setAutopilot(const QString &value, StartOptions &options)
{
    if (value != u"greedy" && value != u"best")
        return u"Autopilot může být greedy nebo best, ne „%1“."_s.arg(value);
    // Both names write the flag, so when the option is repeated the last one counts.
    options.bestAutopilot = value == u"best";
    return std::nullopt;
}

// Each option that takes a value, in the order --help lists them.
const ValueOption ValueOptions[] = {
    {u"--host", u"ADRESA", u"adresa herního serveru místo té z config.ini", setHost},
    {u"--port", u"ČÍSLO", u"port herního serveru místo toho z config.ini", setPort},
    {u"--autopilot", u"NÁZEV", u"jak hraje autopilot: greedy (výchozí) nebo best", setAutopilot},
};

const ValueOption *valueOption(QStringView name)
{
    for (const ValueOption &option : ValueOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

constexpr int StartFailedExitCode = 1;
constexpr int UsageExitCode = 2;

} // namespace

QStringList commandLineArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    StartOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Returns at once, so arguments after it are not checked, while a wrong one before it is
        // reported first.
        if (argument == u"-h" || argument == u"--help")
            return HelpRequest{};
        if (argument == u"--version")
            return VersionRequest{};
        // "--port=80" splits at its first equals sign into "--port" and "80". An argument with a
        // single dash is never split.
        const qsizetype equals = argument.startsWith(u"--") ? argument.indexOf(u'=') : -1;
        const QString name = equals > 0 ? argument.left(equals) : argument;
        const ValueOption *option = valueOption(name);
        if (!option) {
            // Reached by forms such as "--help=x", which the comparisons with the whole argument
            // above let through.
            if (name == u"--help" || name == u"--version")
                return CommandLineError{u"Volba %1 nemá hodnotu."_s.arg(name)};
            return CommandLineError{
                (argument.startsWith(u'-') ? u"Neznámá volba: %1"_s : u"Nečekaný argument: %1"_s)
                    .arg(argument)};
        }
        // Without an equals sign the next argument is the value, even if it begins with a dash:
        // "--host --help" sets the host to "--help". "--host=" passes an empty value, which
        // setHost() refuses.
        QString value;
        if (equals > 0)
            value = argument.mid(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return CommandLineError{u"Volbě %1 chybí hodnota."_s.arg(name)};
        if (const std::optional<QString> refused = option->set(value, options))
            return CommandLineError{*refused};
    }
    return options;
}

QString usageText()
{
    QString text = u"Použití: poklady [volby]\n"
                   "\n"
                   "Klient tahové hry o hledání pokladů: okno, ve kterém se hraje proti\n"
                   "hernímu serveru. Adresu a port serveru čte ze souboru config.ini\n"
                   "v aktuální složce a při zavření okna je do něj uloží.\n"
                   "\n"_s;
    const auto line = [&text](const QString &left, QStringView help) {
        // Help texts start after 21 characters: two blanks, 18 for the option and one more.
        // "--autopilot NÁZEV" takes 17; anything over 18 is not cut but pushes its help to the
        // right.
        text += u"  "_s + left.leftJustified(18) + u' ';
        text += help;
        text += u'\n';
    };
    for (const ValueOption &option : ValueOptions)
        line(option.name.toString() + u' ' + option.valueName.toString(), option.help);
    line(u"-h, --help"_s, u"vypíše tuto nápovědu");
    line(u"--version"_s, u"vypíše verzi programu");
    return text;
}

QString versionText()
{
    // The version is joined in by the preprocessor, so the macro must be a string literal.
    return QStringLiteral("poklady " POKLADY_VERSION "\nLicence MIT.\n");
}

bool displayAvailable(const QProcessEnvironment &environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // One variable with a value is enough. QT_QPA_PLATFORM counts because it can choose a platform
    // that needs no display, such as offscreen.
    for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
        if (!environment.value(name).isEmpty())
            return true;
    return false;
#else
    Q_UNUSED(environment);
    return true;
#endif
}

std::optional<int> answerBeforeWindows(const CommandLine &command,
                                       const QProcessEnvironment &environment, std::ostream &out,
                                       std::ostream &err)
{
    // Help, version and errors come before the display check, so they work on a machine without a
    // graphical environment. Requested help goes to out with code 0; after an error the same text
    // goes to err.
    if (std::holds_alternative<HelpRequest>(command)) {
        out << usageText().toStdString();
        return 0;
    }
    if (std::holds_alternative<VersionRequest>(command)) {
        out << versionText().toStdString();
        return 0;
    }
    if (const auto *error = std::get_if<CommandLineError>(&command)) {
        err << error->text.toStdString() << "\n\n" << usageText().toStdString();
        return UsageExitCode;
    }
    // Qt would abort without one.
    if (!displayAvailable(environment)) {
        err << "Poklady jsou okenní program a potřebují grafické prostředí: není nastavena "
               "proměnná DISPLAY ani WAYLAND_DISPLAY.\n";
        return StartFailedExitCode;
    }
    return std::nullopt;
}
