/*
 * Starts a server as a child process, if asked with fewer processors and file descriptors, and
 * learns its address from the first line it prints. If the start fails or the line has another
 * form, the constructor returns early without setting m_address and m_port. The destructor asks
 * the process to end and kills it after a timeout.
 */
#include "serverprocess.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>

ServerProcess::ServerProcess(const QString &program, QStringList arguments, ServerLimits limits)
{
    arguments << QStringLiteral("--port") << QStringLiteral("0");
    // Runs in the child between fork and exec: system calls only.
    m_process.setChildProcessModifier([limits] {
        if (limits.processors > 0) {
            cpu_set_t allowed;
            cpu_set_t chosen;
            CPU_ZERO(&chosen);
            if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
                int taken = 0;
                // Chooses among the processors already allowed: with 2, 3 and 6 allowed and a
                // limit of 2, it takes 2 and 3.
                for (int cpu = 0; cpu < CPU_SETSIZE && taken < limits.processors; ++cpu)
                    if (CPU_ISSET(cpu, &allowed)) {
                        CPU_SET(cpu, &chosen);
                        ++taken;
                    }
                sched_setaffinity(0, sizeof chosen, &chosen);
            }
        }
        // Opened before the limit below could refuse them, and without O_CLOEXEC, so they stay
        // open in the server.
        for (int i = 0; i < limits.heldFiles; ++i)
            open("/dev/null", O_RDONLY);
        if (limits.openFiles > 0) {
            const rlimit files{limits.openFiles, limits.openFiles};
            setrlimit(RLIMIT_NOFILE, &files);
        }
    });
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(Timeout))
        return;
    const QByteArray line = nextLine();
    if (!line.startsWith("http://127.0.0.1:"))
        return;
    m_address = line;
    m_port = line.mid(line.lastIndexOf(':') + 1).toInt();
}

ServerProcess::~ServerProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(Timeout))
        m_process.kill();
    m_process.waitForFinished(Timeout);
}

QByteArray ServerProcess::nextLine(int timeoutMs)
{
    // Output may arrive in pieces; the timeout applies to each wait, not to the whole line.
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(timeoutMs))
            return {};
    return m_process.readLine().chopped(1);
}
