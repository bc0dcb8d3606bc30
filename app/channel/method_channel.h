#pragma once

#include "channel/messenger.h"
#include "channel/method_codec.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace kavri {

// A named channel on one end of the messenger that speaks method calls: it encodes calls,
// decodes replies, and turns the bytes that reach it into calls for its handler.
class MethodChannel
{
public:
    // Answers one call at once. A call whose bytes do not decode never reaches it: the sender
    // gets the error "malformed_call" with the reason as its message.
    using Handler = std::function<MethodReply(const MethodCall &call)>;

    MethodChannel(Messenger::End &end, QString name) : m_end(end), m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    // Completes with the receiver's reply. A reply that does not decode throws DecodeError;
    // a messenger that goes away first throws ChannelClosed.
    QCoro::Task<MethodReply> invoke(const QString &method, const ChannelValue &argument = {});
    void setHandler(Handler handler);
    void removeHandler();

private:
    Messenger::End &m_end;
    QString m_name;
};

} // namespace kavri
