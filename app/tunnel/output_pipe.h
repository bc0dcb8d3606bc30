#pragma once

#include <QByteArray>
#include <QSocketNotifier>

#include <functional>
#include <memory>

class QProcess;

namespace kavri {

// The read end of a pipe of our own that a child writes its standard output into. QProcess does
// not say when a child that keeps running closes its output; this pipe does. Unix only.
class OutputPipe
{
public:
    // `news` is called whenever output arrives or the output ends.
    explicit OutputPipe(std::function<void()> news);
    ~OutputPipe();
    OutputPipe(const OutputPipe &) = delete;
    OutputPipe &operator=(const OutputPipe &) = delete;

    // Before the start: the child's standard output goes into the pipe.
    void attach(QProcess &process);
    // After the start: only the child holds the write end now.
    void closeWriteEnd();
    // Reads whatever is there without waiting.
    void drain();
    QByteArray take() { return std::exchange(m_bytes, {}); }
    bool ended() const { return m_ended; }

private:
    std::function<void()> m_news;
    int m_read = -1;
    int m_write = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_bytes;
    bool m_ended = false;
};

} // namespace kavri
