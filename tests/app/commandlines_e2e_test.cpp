/*
 * Runs the four built programs as separate processes and checks exit code, standard output and
 * standard error. One test loops over the table of programs, so they must all keep the same
 * conventions; the other starts only the first, with no options and no display.
 */
#include "support/programrun.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Program
{
    const char *name;
    QString path;
};

const Program Programs[] = {
    {"poklady", QStringLiteral(POKLADY_BINARY)},
    {"poklady-server", QStringLiteral(POKLADY_SERVER)},
    {"poklady-ai", QStringLiteral(POKLADY_AI)},
    {"poklady-match", QStringLiteral(POKLADY_MATCH)},
};

// As on a machine without a graphical session.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: it could select a Qt platform that needs no display, such as
    // offscreen.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromUtf8(name));
    return environment;
}

TEST(CommandLines, EveryProgramAnswersHelpVersionAndUnknownOptionsAlike)
{
    for (const Program &program : Programs) {
        SCOPED_TRACE(program.name);
        const QByteArray name(program.name);
        const ProgramRun help =
            runProgram(program.path, {QStringLiteral("--help")}, withoutDisplay());
        EXPECT_EQ(help.exitCode, 0);
        // The space after the name matters: without it, "poklady" would also accept help that
        // names "poklady-server".
        EXPECT_TRUE(help.out.startsWith("Použití: " + name + " ")) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty());
        const ProgramRun shortHelp =
            runProgram(program.path, {QStringLiteral("-h")}, withoutDisplay());
        EXPECT_EQ(shortHelp.exitCode, 0);
        EXPECT_EQ(shortHelp.out, help.out);

        const ProgramRun version =
            runProgram(program.path, {QStringLiteral("--version")}, withoutDisplay());
        EXPECT_EQ(version.exitCode, 0);
        // POKLADY_VERSION must be a string literal, as it is joined to its neighbours at compile
        // time.
        EXPECT_EQ(version.out, name + " " POKLADY_VERSION "\nLicence MIT.\n");

        const ProgramRun unknown = runProgram(program.path, {QStringLiteral("--bogus")});
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_TRUE(unknown.out.isEmpty());
        // The error text must repeat the --help output byte for byte, but on standard error.
        EXPECT_EQ(unknown.err, "Neznámá volba: --bogus\n\n" + help.out);
    }
}

TEST(CommandLines, PokladyWithoutADisplaySaysSoAndExitsWithOne)
{
    const ProgramRun run = runProgram(QStringLiteral(POKLADY_BINARY), {}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "Poklady jsou okenní program a potřebují grafické prostředí: není "
                       "nastavena proměnná DISPLAY ani WAYLAND_DISPLAY.\n");
}

} // namespace
