#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace kavri::test {

struct ChildResult
{
    bool started = false;
    bool timedOut = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a program to its end (killing it after `timeout`) and returns what it did. Blocks the
// calling thread: use it for programs that need nothing from this process's event loop.
ChildResult runChild(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                     std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A long-running program (a development service) started for a test and killed with it.
class ServiceProcess
{
public:
    ServiceProcess(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Waits, running the event loop, for a line of standard output that matches `pattern`, and
    // returns its match; throws WatchdogExpired when none comes in time or the program ends.
    QRegularExpressionMatch waitForLine(const QRegularExpression &pattern,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Everything the program has written to standard output and standard error so far.
    QByteArray output() const { return m_output; }
    QProcess &process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    qsizetype m_scanned = 0;
};

} // namespace kavri::test
