/*
 * Checks the program's command line at two levels: what parseCommandLine makes of the arguments,
 * and what answerBeforeWindows prints and returns before a window opens. Most tests run a table of
 * cases through the same few assertions. The parser's result is a variant, so a test first
 * establishes which alternative it holds and then reads its content. displayAvailable and the
 * usage text are checked directly.
 */
#include "app/commandline.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sstream>

namespace {

QStringList words(const char *text)
{
    // Skipping empty parts turns "" into an empty list, meaning no arguments, where a plain split
    // would give one empty argument. Since every space separates, a case cannot hold an argument
    // with a space inside.
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// Numbers outside the port range are clamped, not refused: 70000 becomes 65535 and -5 becomes 1. A
// leading "$" marks hexadecimal, so $1F90 is 4096 + 3840 + 144 = 8080. When an option is repeated,
// the later value counts.
TEST(CommandLine, ReadsTheHostAndThePortThroughThePortFieldsRules)
{
    const struct
    {
        const char *arguments;
        // An empty optional expects the option to be reported as not given, which differs from any
        // value it could have.
        std::optional<QString> host;
        std::optional<std::int32_t> port;
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"--host example.org", QStringLiteral("example.org"), std::nullopt},
        {"--port=8080 --host=::1", QStringLiteral("::1"), 8080},
        {"--port $1F90", std::nullopt, 8080},
        {"--port 70000", std::nullopt, 65535},
        {"--port -5", std::nullopt, 1},
        {"--host a --host b", QStringLiteral("b"), std::nullopt},
    };
    for (const auto &row : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(row.arguments);
        const CommandLine parsed = parseCommandLine(words(row.arguments));
        // Must be an ASSERT: std::get throws when the variant holds another alternative.
        ASSERT_TRUE(std::holds_alternative<StartOptions>(parsed));
        EXPECT_EQ(std::get<StartOptions>(parsed).host, row.host);
        EXPECT_EQ(std::get<StartOptions>(parsed).port, row.port);
    }
}

// The last row shows that a later greedy takes back an earlier best; with no option at all, best
// is off.
TEST(CommandLine, ChoosesTheAutopilotByName)
{
    const struct
    {
        const char *arguments;
        bool best;
    } cases[] = {
        {"", false},
        {"--autopilot best", true},
        {"--autopilot=best --host h", true},
        {"--autopilot best --autopilot greedy", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.arguments);
        const CommandLine parsed = parseCommandLine(words(row.arguments));
        ASSERT_TRUE(std::holds_alternative<StartOptions>(parsed));
        EXPECT_EQ(std::get<StartOptions>(parsed).bestAutopilot, row.best);
    }
}

TEST(CommandLine, AnswersHelpAndVersionWhereverTheyStand)
{
    // "--help --bogus" must give help and not an error, so a request for help wins over a bad
    // argument that follows it.
    for (const char *arguments : {"-h", "--help", "--port 5 --help", "--help --bogus"})
        EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseCommandLine(words(arguments))))
            << arguments;
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parseCommandLine(words("--version"))));
}

// The rows keep similar faults apart. "--port" has no value at all, while "--port=" has an empty
// one that fails as a number. "--hostname=a" must not pass as --host, and a word without a dash is
// an unexpected argument, not an unknown option.
TEST(CommandLine, RefusesBadArgumentsWithTheirReason)
{
    const struct
    {
        const char *arguments;
        const char *reason;
    } cases[] = {
        {"--fast", "Neznámá volba: --fast"},
        {"-x", "Neznámá volba: -x"},
        {"--hostname=a", "Neznámá volba: --hostname=a"},
        {"config.ini", "Nečekaný argument: config.ini"},
        {"--port", "Volbě --port chybí hodnota."},
        {"--port 80x", "Port musí být celé číslo, ne „80x“."},
        {"--port=", "Port musí být celé číslo, ne „“."},
        {"--host=", "Adresa serveru nesmí být prázdná."},
        {"--version=2", "Volba --version nemá hodnotu."},
        {"--autopilot plan", "Autopilot může být greedy nebo best, ne „plan“."},
        {"--autopilot=", "Autopilot může být greedy nebo best, ne „“."},
        {"--autopilot=best --autopilot", "Volbě --autopilot chybí hodnota."},
        {"best", "Nečekaný argument: best"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.arguments);
        const CommandLine parsed = parseCommandLine(words(row.arguments));
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
        EXPECT_EQ(std::get<CommandLineError>(parsed).text, QString::fromUtf8(row.reason));
    }
}

// A DISPLAY that is set but empty counts as no display, while naming a Qt platform is enough
// without either display variable.
TEST(CommandLine, NeedsADisplayOnlyWhenNoPlatformIsNamed)
{
    const struct
    {
        const char *variable;
        const char *value;
        bool available;
    } cases[] = {
        {nullptr, nullptr, false},
        {"DISPLAY", "", false},
        {"DISPLAY", ":0", true},
        {"WAYLAND_DISPLAY", "wayland-0", true},
        {"QT_QPA_PLATFORM", "offscreen", true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.variable ? row.variable : "none");
        // Starts out empty, so the variables of the machine running the test have no influence;
        // the row with a null name leaves it that way.
        QProcessEnvironment environment;
        if (row.variable)
            environment.insert(QString::fromUtf8(row.variable), QString::fromUtf8(row.value));
        EXPECT_EQ(displayAvailable(environment), row.available);
    }
}

// No exit code means that the program should go on to its window. Otherwise 0 answers help or
// version, 2 a bad command line and 1 a missing display.
TEST(CommandLine, AnswersBeforeWindowsWithTheExitCodeAndTheTexts)
{
    QProcessEnvironment display;
    display.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    const struct
    {
        const char *arguments;
        // Help and version run without a display to show that they do not need one; the bad option
        // runs with one, so its code 2 cannot come from the display check.
        bool withDisplay;
        std::optional<int> exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"--port 1", true, std::nullopt, "", ""},
        {"--help", false, 0, usageText().toStdString(), ""},
        {"--version", false, 0, "poklady " POKLADY_VERSION "\nLicence MIT.\n", ""},
        {"--bogus", true, 2, "", "Neznámá volba: --bogus\n\n" + usageText().toStdString()},
        {"--port 1", false, 1, "",
         "Poklady jsou okenní program a potřebují grafické prostředí: není nastavena proměnná "
         "DISPLAY ani WAYLAND_DISPLAY.\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.arguments);
        // Separate streams show that an answer goes to the right one and that the other stays
        // empty.
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(answerBeforeWindows(parseCommandLine(words(row.arguments)),
                                      row.withDisplay ? display : QProcessEnvironment(), out, err),
                  row.exitCode);
        EXPECT_EQ(out.str(), row.out);
        EXPECT_EQ(err.str(), row.err);
    }
}

TEST(CommandLine, UsageListsEveryOption)
{
    const QString usage = usageText();
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Použití: poklady [volby]\n")));
    // The two leading spaces and the one after each name match an entry in the option list, so a
    // mention of the option within a sentence would not do.
    for (const char *option : {"  --host ADRESA ", "  --port ČÍSLO ", "  --autopilot NÁZEV ",
                               "  -h, --help ", "  --version "})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(option))) << option;
}

} // namespace
