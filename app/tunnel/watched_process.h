#pragma once

#include "core/async/wakeup.h"
#include "core/platform.h"
#include "tunnel/output_pipe.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

namespace kavri {

// One child process started directly (no shell), with `environment` (or this process's own when
// it is empty), whose news — output, exit, a failed start —
// wakes the coroutine that owns it. The child never outlives this object: destruction kills it
// and reaps it.
class WatchedProcess
{
public:
    enum class ErrorOutput { Collect, Discard };

    WatchedProcess(const CommandLine &command, const QProcessEnvironment &environment,
                   ErrorOutput errorOutput = ErrorOutput::Collect);
    ~WatchedProcess();
    WatchedProcess(const WatchedProcess &) = delete;
    WatchedProcess &operator=(const WatchedProcess &) = delete;

    // Starts the child and hands it `input` on standard input, which is then closed.
    void start(const QByteArray &input);
    // Notified on every piece of news.
    Wakeup &news() { return m_news; }

    // True once the child has exited, was killed, or could not be started.
    bool ended() const { return m_ended; }
    bool failedToStart() const { return m_failedToStart; }
    // True once the child's standard output has ended, whether or not the child still runs.
    bool outputEnded() const;
    QString errorString() const { return m_process.errorString(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_process.processId(); }

    // What the child wrote since the last call.
    QByteArray takeOutput();
    QByteArray takeErrorOutput() { return m_process.readAllStandardError(); }

    void kill();

private:
    QProcess m_process;
    Wakeup m_news;
    bool m_ended = false;
    bool m_failedToStart = false;
#ifdef Q_OS_UNIX
    OutputPipe m_output{[this] { m_news.notify(); }};
#endif
};

} // namespace kavri
