#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kavri::tunneld {

// The framing on the daemon's socket: a head line "<word> <length>\n" followed by exactly
// <length> bytes. A request's word is the command name, an answer's word is its exit code.
// Both sides are bounded so that neither can be made to buffer without end.
inline constexpr qsizetype maxRequestBody = 32 * 1024; // a 16 KiB profile in base64, with room
inline constexpr qsizetype maxAnswerBody = 16 * 1024;
inline constexpr qsizetype maxHeadLength = 64;

struct ControlMessage
{
    QByteArray word;
    QByteArray body;
};

// What a command comes back with: the front end prints `text` and exits with `exitCode`.
struct ControlAnswer
{
    int exitCode = 1;
    QString text;
};

QByteArray encodeMessage(const ControlMessage &message);
QByteArray encodeAnswer(const ControlAnswer &answer);

// Collects the bytes of one message as they arrive.
class MessageDecoder
{
public:
    enum class State { Incomplete, Complete, Malformed };

    explicit MessageDecoder(qsizetype maxBody) : m_maxBody(maxBody) {}

    // Takes the next bytes; once Complete or Malformed, later bytes are ignored.
    State feed(const QByteArray &bytes);
    State state() const { return m_state; }
    // The decoded message; only meaningful once Complete.
    const ControlMessage &message() const { return m_message; }

private:
    State parseHead();

    qsizetype m_maxBody;
    QByteArray m_buffer;
    std::optional<qsizetype> m_bodyLength;
    ControlMessage m_message;
    State m_state = State::Incomplete;
};

} // namespace kavri::tunneld
