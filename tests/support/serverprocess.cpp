#include "serverprocess.h"

ServerProcess::ServerProcess(const QString &program, QStringList arguments)
{
    arguments << QStringLiteral("--port") << QStringLiteral("0");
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
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(timeoutMs))
            return {};
    return m_process.readLine().chopped(1);
}
