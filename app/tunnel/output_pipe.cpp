#include "tunnel/output_pipe.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace kavri {

OutputPipe::OutputPipe(std::function<void()> news) : m_news(std::move(news))
{
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        m_ended = true; // nothing can be read; the child's start will fail on its own
        return;
    }
    m_read = ends[0];
    m_write = ends[1];
    // The child's end blocks as any standard output does.
    ::fcntl(m_write, F_SETFL, ::fcntl(m_write, F_GETFL) & ~O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_read, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        drain();
        m_news();
    });
}

OutputPipe::~OutputPipe()
{
    m_notifier.reset();
    closeWriteEnd();
    if (m_read >= 0)
        ::close(m_read);
}

void OutputPipe::attach(QProcess &process)
{
    process.setStandardOutputFile(QProcess::nullDevice());
    // Runs in the child after QProcess has set up its descriptors; dup2 leaves the copy open
    // across exec.
    process.setChildProcessModifier([write = m_write] {
        if (write >= 0)
            ::dup2(write, STDOUT_FILENO);
    });
}

void OutputPipe::closeWriteEnd()
{
    if (m_write >= 0)
        ::close(m_write);
    m_write = -1;
}

void OutputPipe::drain()
{
    if (m_ended)
        return;
    std::array<char, 64 * 1024> chunk{};
    // At most 1 MiB a call, so a child that writes as fast as we read still lets the loop run.
    for (int round = 0; round < 16; ++round) {
        const ssize_t count = ::read(m_read, chunk.data(), chunk.size());
        if (count > 0) {
            m_bytes.append(chunk.data(), count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || errno != EAGAIN) {
            m_ended = true;
            m_notifier->setEnabled(false);
        }
        return;
    }
}

} // namespace kavri
