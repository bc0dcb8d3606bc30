#pragma once

#include <QObject>

#include <coroutine>

namespace kavri {

// Awaits the next emission of a signal and resumes the awaiting coroutine inside that emission.
// Unlike a queued resumption, a signal emitted twice in a row cannot resume the frame twice. The
// sender must emit once more before it goes away, or the waiting frame is never resumed.
template<typename Sender, typename Signal>
class NextEmission
{
public:
    NextEmission(Sender *sender, Signal signal) : m_sender(sender), m_signal(signal) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_connection = QObject::connect(
            m_sender, m_signal, m_sender,
            [this](auto &&...) {
                QObject::disconnect(m_connection);
                m_waiter.resume();
            },
            Qt::DirectConnection);
    }
    void await_resume() const noexcept {}

private:
    Sender *m_sender;
    Signal m_signal;
    QMetaObject::Connection m_connection;
    std::coroutine_handle<> m_waiter;
};

} // namespace kavri
