#pragma once

#include "channel/channel_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kavri {

// A method name and its one argument (null when there is none).
struct MethodCall
{
    QString method;
    ChannelValue argument;

    friend bool operator==(const MethodCall &, const MethodCall &) = default;
};

// The answer to a call: success with one value, an error with a code, an optional message and
// details, or "not implemented" (the receiver has no handler or does not know the method).
struct MethodReply
{
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    ChannelValue result;
    QString errorCode;
    std::optional<QString> errorMessage;
    ChannelValue errorDetails;

    static MethodReply success(ChannelValue result = {});
    static MethodReply error(QString code, std::optional<QString> message = std::nullopt, ChannelValue details = {});
    static MethodReply notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::Success; }
    // The result of a success; null for an error or "not implemented".
    ChannelValue value() const { return isSuccess() ? result : ChannelValue(); }
    QString toDebugString() const;

    friend bool operator==(const MethodReply &, const MethodReply &) = default;
};

// A call is the method name as a text value followed by the argument. A reply is 0 and the
// result, or 1 and the error's code, message and details; an empty reply is "not implemented".
// The decoders throw DecodeError.
QByteArray encodeMethodCall(const MethodCall &call);
MethodCall decodeMethodCall(QByteArrayView bytes);
QByteArray encodeReply(const MethodReply &reply);
MethodReply decodeReply(QByteArrayView bytes);

} // namespace kavri

Q_DECLARE_METATYPE(kavri::MethodCall)
Q_DECLARE_METATYPE(kavri::MethodReply)
