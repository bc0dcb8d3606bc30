/*
 * Runs outside programs for tests in two ways: one call takes a program to its end and gathers its
 * results, while an object keeps a service alive and reads its output line by line. The service's
 * constructor starts the process and connects the shared output buffer, waitForLine moves a scan
 * position through that buffer, and the destructor kills what still runs.
 */
#include "child_process.h"

#include "await.h"

#include <QElapsedTimer>

namespace kavri::test {

ChildResult runChild(const QString &program, const QStringList &arguments, const QByteArray &input,
                     const QProcessEnvironment &environment, std::chrono::milliseconds timeout)
{
    ChildResult result;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A program that has not started within ten seconds gives the default result: started false,
    // exitCode -1.
    if (!process.waitForStarted(10'000))
        return result;
    result.started = true;
    process.write(input);
    // Gives the child end of file, without which a program that reads all its standard input would
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(int(timeout.count()))) {
        result.timedOut = true;
        process.kill();
        // Waits for the kill to take effect, so the exit status and output read below are final.
        process.waitForFinished();
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

ServiceProcess::ServiceProcess(const QString &program, const QStringList &arguments,
                               const QProcessEnvironment &environment)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(),
                     [this] { m_output += m_process->readAll(); });
    m_process->start(program, arguments);
}

ServiceProcess::~ServiceProcess()
{
    // Ended here while m_output still exists: waiting can emit readyRead, whose handler appends to
    // m_output, and that member is destroyed before m_process.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5'000);
    }
}

// Matches whole lines, trimmed, and leaves m_scanned after the matching one, so the next call sees
// later lines only. With "starting\nlistening on 4711\n", the first newline at 8 moves m_scanned
// to 9, the second at 26 to 27.
QRegularExpressionMatch ServiceProcess::waitForLine(const QRegularExpression &pattern,
                                                    std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        qsizetype end;
        while ((end = m_output.indexOf('\n', m_scanned)) >= 0) {
            const QString line = QString::fromUtf8(m_output.mid(m_scanned, end - m_scanned)).trimmed();
            m_scanned = end + 1;
            if (const QRegularExpressionMatch match = pattern.match(line); match.hasMatch())
                return match;
        }
        // Comes after the scan, so a line already buffered can still match once the program has
        // ended.
        if (m_process->state() == QProcess::NotRunning)
            throw WatchdogExpired("the service ended before it printed a line matching " +
                                  pattern.pattern().toStdString() + "; its output:\n" + m_output.toStdString());
        if (elapsed.elapsed() > timeout.count())
            throw WatchdogExpired("no line matching " + pattern.pattern().toStdString() + " within " +
                                  std::to_string(timeout.count()) + " ms; output so far:\n" + m_output.toStdString());
        m_process->waitForReadyRead(50);
        m_output += m_process->readAll();
    }
}

} // namespace kavri::test
