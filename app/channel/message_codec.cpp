/*
 * Turns a ChannelValue into the bytes of one message and back. The writer walks the value
 * recursively and claims room in a single growing buffer for each piece before filling it; the
 * reader walks the bytes with one position and checks the bytes left before it advances. Both
 * count positions from the first byte of the message, since the padding before a float64 depends
 * on it, so the two sides must produce and consume the same pieces in the same order. Malformed
 * input ends in a DecodeError that carries the position to blame.
 */
#include "channel/message_codec.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kavri {

namespace {

// Room for the common messages, so that most are written without growing the buffer.
constexpr qsizetype initialCapacity = 256;

// The zero bytes that put a float64 written at `position` on a multiple of 8.
qsizetype float64Padding(qsizetype position)
{
    // The outer remainder turns 8 into 0 for a position that is already aligned: position 16 gives
    // 8 - 0 = 8 and then 0, while position 1 gives 7.
    return (8 - position % 8) % 8;
}

} // namespace

// The text is inserted after the offset, so a "%1" inside it stays as it is. The base is built
// first, which lets m_message read the finished text back from what().
DecodeError::DecodeError(const QString &what, qsizetype offset)
    : std::invalid_argument(QStringLiteral("malformed message at byte %1: %2").arg(offset).arg(what).toStdString()),
      m_message(QString::fromStdString(std::invalid_argument::what())),
      m_offset(offset)
{}

// The buffer starts at its full length with undefined contents; only the bytes below m_size belong
// to the message.
MessageWriter::MessageWriter() : m_out(initialCapacity, Qt::Uninitialized) {}

void MessageWriter::grow(qsizetype count)
{
    // Doubling keeps reallocations rare, and the second bound covers one large piece: with 250 of
    // 256 bytes used, 10 more give 512 and 1000 more give 1250. The buffer may move here, so a
    // pointer from an earlier claim() must not be kept across a later one.
    m_out.resize(std::max(2 * m_out.size(), m_size + count));
}

void MessageWriter::writeRaw(const char *bytes, qsizetype count)
{
    // memcpy must not be given a null pointer even for zero bytes, so an empty piece is skipped.
    if (count > 0)
        std::memcpy(claim(count), bytes, size_t(count));
}

template<typename T>
void MessageWriter::writeLittleEndian(T value)
{
    // The width on the wire is the size of T, so callers cast to the exact type they mean. The
    // target address needs no alignment.
    qToLittleEndian(value, claim(sizeof(T)));
}

QByteArray MessageWriter::take()
{
    // Cuts off the claimed-ahead tail, whose bytes were never written.
    m_out.truncate(m_size);
    m_size = 0;
    return std::move(m_out);
}

void MessageWriter::writeSize(qsizetype size)
{
    // Sizes up to 253 fit the first byte, because 254 and 255 are markers. So 253 becomes FD, 254
    // becomes FE FE 00 and 65536 becomes FF 00 00 01 00.
    if (size < 254) {
        writeByte(quint8(size));
    } else if (size <= std::numeric_limits<quint16>::max()) {
        writeByte(254);
        writeLittleEndian(quint16(size));
    } else {
        // Checked before the cast below, which would drop the high bits and write a size that does
        // not match the payload.
        if (size > std::numeric_limits<quint32>::max())
            throw std::length_error("a channel value is larger than 4 GiB");
        writeByte(255);
        writeLittleEndian(quint32(size));
    }
}

void MessageWriter::writeUtf8(const QString &text)
{
    // Nearly every text on the channel is ASCII, which needs no conversion buffer.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        // For ASCII the number of UTF-16 units is also the number of UTF-8 bytes, so the size is
        // known before converting.
        writeSize(text.size());
        std::transform(text.cbegin(), text.cend(), claim(text.size()), [](QChar c) { return char(c.unicode()); });
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The size counts converted bytes, not characters: "é" is one QChar but two bytes.
    writeSize(utf8.size());
    writeRaw(utf8.constData(), utf8.size());
}

void MessageWriter::write(const ChannelValue &value)
{
    switch (value.type()) {
    case ChannelValue::Type::Null:
        writeByte(wire::Null);
        return;
    case ChannelValue::Type::Bool:
        writeByte(*value.asBool() ? wire::True : wire::False);
        return;
    case ChannelValue::Type::Int32:
        writeByte(wire::Int32);
        writeLittleEndian(*value.asInt32());
        return;
    case ChannelValue::Type::Int64:
        writeByte(wire::Int64);
        writeLittleEndian(*value.asInt64());
        return;
    case ChannelValue::Type::Float64:
        writeByte(wire::Float64);
        // Counted after the type byte: a float64 that opens the message has its type at 0, seven
        // zeros at 1 to 7 and the number at 8 to 15.
        if (const qsizetype padding = float64Padding(m_size))
            std::memset(claim(padding), 0, size_t(padding));
        writeLittleEndian(*value.asFloat64());
        return;
    case ChannelValue::Type::String:
        writeByte(wire::String);
        writeUtf8(*value.asString());
        return;
    case ChannelValue::Type::Bytes:
        writeByte(wire::Bytes);
        writeSize(value.asBytes()->size());
        writeRaw(value.asBytes()->constData(), value.asBytes()->size());
        return;
    case ChannelValue::Type::List:
        writeByte(wire::List);
        writeSize(qsizetype(value.asList()->size()));
        for (const ChannelValue &item : *value.asList())
            write(item);
        return;
    case ChannelValue::Type::Map:
        writeByte(wire::Map);
        // Counts pairs, not values, so the reader has to expect twice as many values.
        writeSize(qsizetype(value.asMap()->size()));
        for (const auto &[key, entry] : *value.asMap()) {
            write(key);
            write(entry);
        }
        return;
    }
}

// Reports the current position, so a caller that wants to blame the start of a value moves m_pos
// back first.
void MessageReader::fail(const QString &what) const
{
    throw DecodeError(what, m_pos);
}

void MessageReader::failShort(qsizetype count) const
{
    fail(QStringLiteral("%1 bytes needed, %2 left").arg(count).arg(m_in.size() - m_pos));
}

template<typename T>
T MessageReader::readLittleEndian()
{
    return qFromLittleEndian<T>(take(sizeof(T)).data());
}

quint8 MessageReader::readByte()
{
    return quint8(take(1).front());
}

qsizetype MessageReader::readSize()
{
    // The longer forms are accepted for small sizes too: FE 05 00 reads as 5.
    const quint8 first = readByte();
    if (first < 254)
        return first;
    if (first == 254)
        return readLittleEndian<quint16>();
    return qsizetype(readLittleEndian<quint32>());
}

ChannelValue MessageReader::readFloat64()
{
    // m_pos is already past the type byte, just as m_size is in the writer, so both compute the
    // same padding. The skipped bytes are not compared with zero.
    take(float64Padding(m_pos));
    return readLittleEndian<double>();
}

ChannelValue MessageReader::read()
{
    return read(0);
}

ChannelValue MessageReader::read(int depth)
{
    const qsizetype start = m_pos;
    const quint8 type = readByte();
    switch (type) {
    case wire::Null:
        return {};
    case wire::True:
        return true;
    case wire::False:
        return false;
    case wire::Int32:
        return readLittleEndian<qint32>();
    case wire::Int64:
        return readLittleEndian<qint64>();
    case wire::Float64:
        return readFloat64();
    case wire::String:
        return readText(start);
    case wire::Bytes:
        // Copies the bytes, so the value does not depend on the message buffer staying alive.
        return take(readSize()).toByteArray();
    case wire::List:
    case wire::Map:
        return readCollection(type == wire::Map, start, depth);
    default:
        // Puts the position back so that the error names the type byte and not the one after it.
        m_pos = start;
        fail(QStringLiteral("unknown type byte %1").arg(type));
    }
}

ChannelValue MessageReader::readText(qsizetype start)
{
    const QByteArrayView utf8 = take(readSize());
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return quint8(c) < 0x80; }))
        return QString::fromLatin1(utf8); // ASCII: the fast conversion gives the same text
    // Tested before converting, because fromUtf8() would quietly put replacement characters in
    // place of bad sequences.
    if (!utf8.isValidUtf8()) {
        m_pos = start;
        fail(QStringLiteral("text is not valid UTF-8"));
    }
    return QString::fromUtf8(utf8);
}

ChannelValue MessageReader::readCollection(bool isMap, qsizetype start, int depth)
{
    // The outermost collection has depth 0, so 64 levels are read and the 65th is refused before
    // its entries are touched.
    if (depth >= wire::maxNesting) {
        m_pos = start;
        fail(QStringLiteral("lists and maps nested deeper than %1").arg(wire::maxNesting));
    }
    // A map needs two values per entry: a count of 3 with 5 bytes left fails, as 6 > 5. The check
    // has to precede reserve(), which would otherwise allocate whatever the input claims.
    const qsizetype count = readSize();
    // Every value takes at least one byte, so a count beyond the bytes left is a lie.
    if ((isMap ? 2 * count : count) > m_in.size() - m_pos)
        fail(QStringLiteral("%1 entries cannot fit in the %2 bytes left").arg(count).arg(m_in.size() - m_pos));
    if (!isMap) {
        ChannelList list;
        list.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            list.push_back(read(depth + 1));
        return list;
    }
    ChannelMap map;
    map.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        // Two statements, because the order in which function arguments are evaluated is not fixed
        // and the key comes first in the bytes. Repeated keys are not looked for here.
        ChannelValue key = read(depth + 1);
        ChannelValue value = read(depth + 1);
        map.emplace_back(std::move(key), std::move(value));
    }
    return map;
}

void MessageReader::expectEnd() const
{
    if (!atEnd())
        fail(QStringLiteral("%1 bytes left over after the message").arg(m_in.size() - m_pos));
}

QByteArray encodeMessage(const ChannelValue &value)
{
    MessageWriter writer;
    writer.write(value);
    return writer.take();
}

ChannelValue decodeMessage(QByteArrayView bytes)
{
    MessageReader reader(bytes);
    ChannelValue value = reader.read();
    // read() stops after one value, so without this call extra bytes would go unnoticed.
    reader.expectEnd();
    return value;
}

} // namespace kavri
