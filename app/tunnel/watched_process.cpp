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
    if (!environment.isEmpty())  // an empty environment means the child inherits this one
        m_process.setProcessEnvironment(environment);
    if (errorOutput == ErrorOutput::Discard)
        m_process.setStandardErrorFile(QProcess::nullDevice());
    // Connected before the start, so that nothing the child writes or does goes unnoticed.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { m_news.notify(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_news.notify(); });
    QObject::connect(&m_process, &QProcess::finished, [this] {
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
    if (m_process.state() == QProcess::NotRunning)
        return;  // failed at once; errorOccurred has said so
    if (!input.isEmpty())
        m_process.write(input);
    m_process.closeWriteChannel();
}

void WatchedProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
}

} // namespace kavri
