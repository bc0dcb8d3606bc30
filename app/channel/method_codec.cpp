/*
 * Encodes method calls and replies as channel values laid end to end in one message, and decodes
 * them again. Nothing in the bytes names a field, so encoder and decoder must keep the same order.
 * One writer or reader serves the whole message, envelope byte included, because float64 padding
 * counts from the message's first byte. Each decoder finishes with expectEnd(), so surplus bytes
 * are an error.
 */
#include "channel/method_codec.h"

#include "channel/message_codec.h"

namespace kavri {

namespace {

// Written as raw bytes ahead of the values, so they are unrelated to the wire type bytes, where 0
// is null and 1 is true.
enum Envelope : quint8 { SuccessEnvelope = 0, ErrorEnvelope = 1 };

// Reads a text value, or throws naming what it should have been.
QString readText(MessageReader &reader, const char *what)
{
    // Taken before read() moves on, so the error points at the value's type byte.
    const qsizetype start = reader.position();
    const ChannelValue value = reader.read();
    if (const QString *text = value.asString())
        return *text;
    throw DecodeError(QStringLiteral("%1 must be a text").arg(QLatin1String(what)), start);
}

} // namespace

MethodReply MethodReply::success(ChannelValue result)
{
    return {Kind::Success, std::move(result), {}, {}, {}};
}

MethodReply MethodReply::error(QString code, std::optional<QString> message, ChannelValue details)
{
    return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
}

QString MethodReply::toDebugString() const
{
    switch (kind) {
    case Kind::Success:
        return QStringLiteral("success(%1)").arg(result.toDebugString());
    case Kind::Error:
        return QStringLiteral("error(%1, %2, %3)")
            .arg(errorCode, errorMessage ? u'"' + *errorMessage + u'"' : QStringLiteral("null"),
                 errorDetails.toDebugString());
    case Kind::NotImplemented:
        break;
    }
    return QStringLiteral("not implemented");
}

QByteArray encodeMethodCall(const MethodCall &call)
{
    MessageWriter writer;
    writer.write(call.method);
    writer.write(call.argument);
    return writer.take();
}

MethodCall decodeMethodCall(QByteArrayView bytes)
{
    MessageReader reader(bytes);
    MethodCall call;
    call.method = readText(reader, "the method name");
    call.argument = reader.read();
    reader.expectEnd();
    return call;
}

QByteArray encodeReply(const MethodReply &reply)
{
    // No bytes cannot be confused with another reply, since those have at least the envelope byte.
    if (reply.kind == MethodReply::Kind::NotImplemented)
        return {};
    MessageWriter writer;
    if (reply.isSuccess()) {
        writer.writeByte(SuccessEnvelope);
        writer.write(reply.result);
    } else {
        writer.writeByte(ErrorEnvelope);
        writer.write(reply.errorCode);
        // A missing message is written as null to hold its place before the details, and stays
        // distinct from an empty text.
        writer.write(reply.errorMessage ? ChannelValue(*reply.errorMessage) : ChannelValue());
        writer.write(reply.errorDetails);
    }
    return writer.take();
}

MethodReply decodeReply(QByteArrayView bytes)
{
    // Has to come before readByte(), which would throw on empty input.
    if (bytes.isEmpty())
        return MethodReply::notImplemented();
    MessageReader reader(bytes);
    MethodReply reply;
    switch (reader.readByte()) {
    case SuccessEnvelope:
        reply = MethodReply::success(reader.read());
        break;
    case ErrorEnvelope: {
        reply.kind = MethodReply::Kind::Error;
        reply.errorCode = readText(reader, "the error code");
        const qsizetype messageStart = reader.position();
        const ChannelValue message = reader.read();
        // Null is allowed and leaves errorMessage unset; a value of another type is refused.
        if (const QString *text = message.asString())
            reply.errorMessage = *text;
        else if (!message.isNull())
            throw DecodeError(QStringLiteral("the error message must be a text or null"), messageStart);
        reply.errorDetails = reader.read();
        break;
    }
    default:
        // The reader is already past the envelope, so the byte is taken from the front again and
        // the offset is given as 0.
        throw DecodeError(QStringLiteral("a reply starts with 0 or 1, not %1").arg(quint8(bytes.front())), 0);
    }
    reader.expectEnd();
    return reply;
}

} // namespace kavri
