#include "tunnel/watched_process.h"

namespace kavri {

namespace {
// A killed child is reaped at once; this only bounds a child the kernel is slow to take down.
constexpr int reapMilliseconds = 5'000;
} // namespace

WatchedProcess::WatchedProcess(const CommandLine &command, const QProcessEnvironment &environment,
                               ErrorOutput errorOutput)
{
    m_process.setProgram(command.program);
    m_process.setArguments(command.arguments);
    if (!environment.isEmpty()) // an empty environment means the child inherits this one
        m_process.setProcessEnvironment(environment);
    if (errorOutput == ErrorOutput::Discard)
        m_process.setStandardErrorFile(QProcess::nullDevice());
    // Connected before the start, so that nothing the child writes or does goes unnoticed.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_news.notify(); });
#ifdef Q_OS_UNIX
    m_output.attach(m_process);
#else
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_news.notify(); });
#endif
    QObject::connect(&m_process, &QProcess::finished, [this] {
#ifdef Q_OS_UNIX
        m_output.drain(); // what the child wrote just before it exited
#endif
        m_ended = true;
        m_news.notify();
    });
    QObject::connect(&m_process, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_failedToStart = true;
        m_ended = true;
        m_news.notify();
    });
}

WatchedProcess::~WatchedProcess()
{
    QObject::disconnect(&m_process, nullptr, nullptr, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(reapMilliseconds);
    }
}

void WatchedProcess::start(const QByteArray &input)
{
    m_process.start(QIODevice::ReadWrite);
#ifdef Q_OS_UNIX
    m_output.closeWriteEnd();
#endif
    if (m_process.state() == QProcess::NotRunning)
        return; // failed at once; errorOccurred has said so
    if (!input.isEmpty())
        m_process.write(input);
    m_process.closeWriteChannel();
}

QByteArray WatchedProcess::takeOutput()
{
#ifdef Q_OS_UNIX
    return m_output.take();
#else
    return m_process.readAllStandardOutput();
#endif
}

bool WatchedProcess::outputEnded() const
{
#ifdef Q_OS_UNIX
    return m_output.ended();
#else
    return m_ended; // elsewhere the end of the output is seen only with the child's exit
#endif
}

void WatchedProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
}

} // namespace kavri
