#pragma once

#include "channel/channel_value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <stdexcept>

namespace kavri {

// Bytes that are not a well-formed message: truncated, a size larger than the bytes left, an
// unknown type byte, text that is not UTF-8, nesting too deep or bytes left over at the end.
class DecodeError : public std::invalid_argument
{
public:
    DecodeError(const QString &what, qsizetype offset);
    QString message() const { return m_message; }
    // Where in the message the fault was found.
    qsizetype offset() const { return m_offset; }

private:
    QString m_message;
    qsizetype m_offset;
};

// The channel's binary message encoding. Every value is a type byte and its payload,
// little-endian; a float64 is first padded to a multiple of 8 from the start of the message.
// Sizes are one byte below 254, 254 and a uint16, or 255 and a uint32.
namespace wire {
enum Type : quint8 {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Bytes = 8,
    List = 12,
    Map = 13,
};
// Lists and maps nested deeper than this are refused, so hostile input cannot exhaust the stack.
inline constexpr int maxNesting = 64;
} // namespace wire

// Writes one message, value by value; alignment counts from the start of the message.
class MessageWriter
{
public:
    MessageWriter();
    void write(const ChannelValue &value);
    void writeByte(quint8 byte) { *claim(1) = char(byte); }
    // The message written so far; the writer is spent afterwards.
    QByteArray take();

private:
    // Room for `count` more bytes, returned for the caller to fill.
    char *claim(qsizetype count)
    {
        if (count > m_out.size() - m_size)
            grow(count);
        char *at = m_out.data() + m_size;
        m_size += count;
        return at;
    }
    void grow(qsizetype count);
    void writeSize(qsizetype size);
    template<typename T>
    void writeLittleEndian(T value);
    void writeRaw(const char *bytes, qsizetype count);
    void writeUtf8(const QString &text);

    // Longer than the message while writing, so that small writes need no reallocation.
    QByteArray m_out;
    qsizetype m_size = 0;
};

// Reads values from one message; never reads past its end and never reserves more entries than
// the bytes left could hold.
class MessageReader
{
public:
    explicit MessageReader(QByteArrayView in) : m_in(in) {}
    ChannelValue read();
    quint8 readByte();
    bool atEnd() const { return m_pos == m_in.size(); }
    qsizetype position() const { return m_pos; }
    // Throws unless every byte has been read.
    void expectEnd() const;

private:
    ChannelValue read(int depth);
    ChannelValue readFloat64();
    // `start`: where the value's type byte is, for the error.
    ChannelValue readText(qsizetype start);
    ChannelValue readCollection(bool isMap, qsizetype start, int depth);
    qsizetype readSize();
    QByteArrayView take(qsizetype count)
    {
        if (count > m_in.size() - m_pos)
            failShort(count);
        const QByteArrayView taken = m_in.sliced(m_pos, count);
        m_pos += count;
        return taken;
    }
    [[noreturn]] void failShort(qsizetype count) const;
    template<typename T>
    T readLittleEndian();
    [[noreturn]] void fail(const QString &what) const;

    QByteArrayView m_in;
    qsizetype m_pos = 0;
};

// One value as a whole message, and back. decodeMessage throws DecodeError.
QByteArray encodeMessage(const ChannelValue &value);
ChannelValue decodeMessage(QByteArrayView bytes);

} // namespace kavri
