#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// What a server process may use, 0 for as much as the test has.
struct ServerLimits
{
    int processors = 0; // the first ones the test may run on
    unsigned long openFiles = 0;
    int heldFiles = 0; // descriptors that it inherits and never closes
};

// A poklady-server process on 127.0.0.1 and a free port, stopped when the object goes.
class ServerProcess
{
public:
    ServerProcess(const QString &program, QStringList arguments, ServerLimits limits = {});
    ~ServerProcess();

    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // The address of the server's first line ("http://127.0.0.1:43121"), empty when it did not
    // start; port() is then 0.
    const QByteArray &address() const { return m_address; }
    int port() const { return m_port; }

    static constexpr int Timeout = 10000; // ms

    // The next line of standard output without its line break; empty when none comes within
    // the time.
    QByteArray nextLine(int timeoutMs = Timeout);

private:
    QProcess m_process;
    QByteArray m_address;
    int m_port = 0;
};
