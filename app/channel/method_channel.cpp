/*
 * Binds the method codec to one named channel: invoke() sends an encoded call and decodes the
 * answer, and setHandler() wraps a typed handler in a function over bytes.
 */
#include "channel/method_channel.h"

#include "channel/message_codec.h"

namespace kavri {

namespace {

QCoro::Task<MethodReply> decodeWhenAnswered(QCoro::Task<QByteArray> reply)
{
    co_return decodeReply(co_await std::move(reply));
}

} // namespace

QCoro::Task<MethodReply> MethodChannel::invoke(const QString &method, const ChannelValue &argument)
{
    // The encoded call is a temporary, which is enough because send() copies it before returning.
    return decodeWhenAnswered(m_end.send(m_name, encodeMethodCall({method, argument})));
}

void MethodChannel::setHandler(Handler handler)
{
    // Captures the handler but not `this`, so the registered function does not depend on the
    // MethodChannel.
    m_end.setHandler(m_name, [handler = std::move(handler)](QByteArray message) {
        MethodCall call;
        try {
            call = decodeMethodCall(message);
        } catch (const DecodeError &error) {
            return encodeReply(MethodReply::error(QStringLiteral("malformed_call"), error.message()));
        }
        return encodeReply(handler(call));
    });
}

void MethodChannel::removeHandler()
{
    m_end.removeHandler(m_name);
}

} // namespace kavri
