/*
 * Carries a message from one End to the other and the reply back, each as a queued call on the
 * messenger's event loop. call() suspends the sender's coroutine and files a PendingCall under a
 * fresh id; deliverCall() runs the handler, and deliverReply() finds the record by its id, stores
 * the outcome and resumes the coroutine. The destructor resumes the records that remain with
 * ChannelClosed.
 */
#include "channel/messenger.h"

namespace kavri {

namespace {

// A copy that owns its bytes, even when `bytes` only wraps a buffer it does not own.
QByteArray ownedCopy(QByteArrayView bytes)
{
    return QByteArray(bytes.data(), bytes.size());
}

} // namespace

// Suspends a call until its record is settled, then rethrows the stored error if there is one. It
// shares ownership of the record, which therefore outlives its entry in m_pending.
class Messenger::ReplyAwaiter
{
public:
    explicit ReplyAwaiter(std::shared_ptr<PendingCall> pending) : m_pending(std::move(pending)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { m_pending->waiter = waiter; }
    void await_resume() const
    {
        if (m_pending->error)
            std::rethrow_exception(m_pending->error);
    }

private:
    std::shared_ptr<PendingCall> m_pending;
};

void Messenger::End::setHandler(const QString &channel, Handler handler)
{
    m_handlers[channel] = std::move(handler);
}

void Messenger::End::removeHandler(const QString &channel)
{
    m_handlers.erase(channel);
}

QCoro::Task<QByteArray> Messenger::End::send(const QString &channel, QByteArrayView message)
{
    // Copied before the caller's next statement, so the caller may reuse its buffer at once.
    return m_messenger.call(m_peer, channel, ownedCopy(message));
}

Messenger::Messenger(QObject *parent) : QObject(parent)
{
    m_app.m_peer = &m_host;
    m_host.m_peer = &m_app;
}

Messenger::~Messenger()
{
    // Set before anything is resumed: a resumed coroutine may send again, and that call must throw
    // instead of refilling the map.
    m_closing = true;
    while (!m_pending.empty()) {
        const std::shared_ptr<PendingCall> pending = m_pending.begin()->second;
        // Erased before resuming, and the loop asks for begin() afresh, so no iterator is held
        // while other code runs.
        m_pending.erase(m_pending.begin());
        pending->error = std::make_exception_ptr(ChannelClosed());
        if (pending->waiter)
            pending->waiter.resume();
    }
}

QCoro::Task<QByteArray> Messenger::call(End *receiver, QString channel, QByteArray message)
{
    if (m_closing)
        throw ChannelClosed();
    const quint64 id = m_nextCall++;
    auto pending = std::make_shared<PendingCall>();
    m_pending.emplace(id, pending);
    // With `this` as the context object, Qt drops the queued call if the messenger is destroyed
    // first, so `receiver` is not used after its End is gone.
    QMetaObject::invokeMethod(
        this, [this, receiver, channel, message, id] { deliverCall(receiver, channel, message, id); },
        Qt::QueuedConnection);
    co_await ReplyAwaiter(pending);
    // Only the frame's own state from here on: the messenger may be gone.
    co_return std::move(pending->reply);
}

void Messenger::deliverCall(End *receiver, const QString &channel, const QByteArray &message, quint64 id)
{
    QByteArray reply;
    std::exception_ptr error;
    // With no handler both reply and error stay empty, which the sender sees as an empty reply.
    if (const auto it = receiver->m_handlers.find(channel); it != receiver->m_handlers.end()) {
        const Handler handler = it->second; // the handler may replace or remove itself
        try {
            reply = ownedCopy(handler(message));
        } catch (...) {
            // Kept and passed on to the sender, since an exception must not escape into the event
            // loop.
            error = std::current_exception();
        }
    }
    QMetaObject::invokeMethod(
        this, [this, id, reply, error] { deliverReply(id, reply, error); }, Qt::QueuedConnection);
}

void Messenger::deliverReply(quint64 id, QByteArray reply, std::exception_ptr error)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const std::shared_ptr<PendingCall> pending = it->second;
    m_pending.erase(it);
    pending->reply = std::move(reply);
    pending->error = error;
    // Comes last because the resumed coroutine may destroy the messenger.
    pending->waiter.resume();
}

} // namespace kavri
