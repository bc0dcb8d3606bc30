#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace kavri {

// The messenger went away while a call was waiting for its reply, or a call was made as it went.
class ChannelClosed : public std::runtime_error
{
public:
    ChannelClosed() : std::runtime_error("the channel's messenger was closed") {}
};

// The in-process messenger between the app and the host: named channels carrying bytes, with
// one end for each side. A message sent from one end reaches the other end's handler for that
// channel name, always later on the event loop, never inside the sender's call; the reply comes
// back the same way, in the order the calls were made. A channel with no handler at the receiving
// end replies with no bytes ("not implemented"). Both the message and the reply are copied as
// they cross, so neither side ever shares a buffer with the other.
class Messenger : public QObject
{
    Q_OBJECT
public:
    // Takes the message, returns the reply. An exception it throws fails the sender's call.
    using Handler = std::function<QByteArray(QByteArray message)>;

    class End
    {
    public:
        End(const End &) = delete;
        End &operator=(const End &) = delete;

        // One handler per channel name; setting it again replaces it.
        void setHandler(const QString &channel, Handler handler);
        void removeHandler(const QString &channel);
        // Completes with the reply bytes (empty: not implemented). Throws ChannelClosed when the
        // messenger is destroyed first.
        QCoro::Task<QByteArray> send(const QString &channel, QByteArrayView message);

    private:
        friend class Messenger;
        explicit End(Messenger &messenger) : m_messenger(messenger) {}

        Messenger &m_messenger;
        End *m_peer = nullptr;
        std::map<QString, Handler> m_handlers;
    };

    explicit Messenger(QObject *parent = nullptr);
    // Fails every call still waiting with ChannelClosed.
    ~Messenger() override;

    End &app() { return m_app; }
    End &host() { return m_host; }

private:
    struct PendingCall
    {
        std::coroutine_handle<> waiter;
        QByteArray reply;
        std::exception_ptr error;
    };
    class ReplyAwaiter;

    QCoro::Task<QByteArray> call(End *receiver, QString channel, QByteArray message);
    void deliverCall(End *receiver, const QString &channel, const QByteArray &message, quint64 id);
    void deliverReply(quint64 id, QByteArray reply, std::exception_ptr error);

    End m_app{*this};
    End m_host{*this};
    std::map<quint64, std::shared_ptr<PendingCall>> m_pending;
    quint64 m_nextCall = 1;
    bool m_closing = false;
};

} // namespace kavri
