#include "control_message.h"

namespace kavri::tunneld {

QByteArray encodeMessage(const ControlMessage &message)
{
    return message.word + ' ' + QByteArray::number(message.body.size()) + '\n' + message.body;
}

QByteArray encodeAnswer(const ControlAnswer &answer)
{
    return encodeMessage({QByteArray::number(answer.exitCode), answer.text.toUtf8().left(maxAnswerBody)});
}

MessageDecoder::State MessageDecoder::feed(const QByteArray &bytes)
{
    if (m_state != State::Incomplete)
        return m_state;
    m_buffer += bytes;
    if (!m_bodyLength) {
        m_state = parseHead();
        if (m_state != State::Incomplete || !m_bodyLength)
            return m_state;
    }
    if (m_buffer.size() > *m_bodyLength)
        return m_state = State::Malformed;
    if (m_buffer.size() == *m_bodyLength) {
        m_message.body = m_buffer;
        m_buffer.clear();
        m_state = State::Complete;
    }
    return m_state;
}

MessageDecoder::State MessageDecoder::parseHead()
{
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return m_buffer.size() > maxHeadLength ? State::Malformed : State::Incomplete;
    if (end > maxHeadLength)
        return State::Malformed;
    const QByteArray head = m_buffer.left(end);
    const qsizetype space = head.indexOf(' ');
    if (space <= 0)
        return State::Malformed;
    const QByteArray word = head.left(space);
    const QByteArray length = head.mid(space + 1);
    for (const char c : word) {
        if (c < '!' || c > '~')
            return State::Malformed;
    }
    bool ok = false;
    const qsizetype bodyLength = length.toLongLong(&ok);
    // Digits only: no sign, no spaces, no leading zeros that a lenient reader might treat apart.
    if (!ok || bodyLength < 0 || bodyLength > m_maxBody || length != QByteArray::number(bodyLength))
        return State::Malformed;
    m_message.word = word;
    m_bodyLength = bodyLength;
    m_buffer.remove(0, end + 1);
    return State::Incomplete;
}

} // namespace kavri::tunneld
