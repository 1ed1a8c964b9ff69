/*
 * Starts a program, blocks until it ends and hands back its exit code and both output streams.
 */
#include "programrun.h"

#include <QProcess>

ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started, so that case gives -1 as well.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed child to be gone before its output is read.
        process.waitForFinished();
        return {-1, process.readAllStandardOutput(), QByteArrayLiteral("timed out")};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
