#include "message_codec.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace kavri {

namespace {

QString describeFault(const QString &what, qsizetype offset)
{
    return QStringLiteral("malformed message at byte %1: %2").arg(offset).arg(what);
}

} // namespace

DecodeError::DecodeError(const QString &what, qsizetype offset)
    : std::invalid_argument(describeFault(what, offset).toStdString())
    , m_message(describeFault(what, offset))
    , m_offset(offset)
{
}

template<typename T>
void MessageWriter::writeLittleEndian(T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    m_out.append(bytes, sizeof(T));
}

void MessageWriter::writeSize(qsizetype size)
{
    if (size < 254) {
        writeByte(quint8(size));
    } else if (size <= std::numeric_limits<quint16>::max()) {
        writeByte(254);
        writeLittleEndian(quint16(size));
    } else {
        if (size > std::numeric_limits<quint32>::max())
            throw std::length_error("a channel value is larger than 4 GiB");
        writeByte(255);
        writeLittleEndian(quint32(size));
    }
}

void MessageWriter::writeUtf8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    writeSize(utf8.size());
    m_out.append(utf8);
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
        while (m_out.size() % 8 != 0)
            writeByte(0);
        writeLittleEndian(*value.asFloat64());
        return;
    case ChannelValue::Type::String:
        writeByte(wire::String);
        writeUtf8(*value.asString());
        return;
    case ChannelValue::Type::Bytes:
        writeByte(wire::Bytes);
        writeSize(value.asBytes()->size());
        m_out.append(*value.asBytes());
        return;
    case ChannelValue::Type::List:
        writeByte(wire::List);
        writeSize(qsizetype(value.asList()->size()));
        for (const ChannelValue &item : *value.asList())
            write(item);
        return;
    case ChannelValue::Type::Map:
        writeByte(wire::Map);
        writeSize(qsizetype(value.asMap()->size()));
        for (const auto &[key, entry] : *value.asMap()) {
            write(key);
            write(entry);
        }
        return;
    }
}

void MessageReader::fail(const QString &what) const
{
    throw DecodeError(what, m_pos);
}

QByteArrayView MessageReader::take(qsizetype count)
{
    if (count > m_in.size() - m_pos)
        fail(QStringLiteral("%1 bytes needed, %2 left").arg(count).arg(m_in.size() - m_pos));
    const QByteArrayView taken = m_in.sliced(m_pos, count);
    m_pos += count;
    return taken;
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
    const quint8 first = readByte();
    if (first < 254)
        return first;
    if (first == 254)
        return readLittleEndian<quint16>();
    return qsizetype(readLittleEndian<quint32>());
}

ChannelValue MessageReader::readFloat64()
{
    const qsizetype padding = (8 - m_pos % 8) % 8;
    take(padding);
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
    case wire::String: {
        const QByteArrayView utf8 = take(readSize());
        if (!utf8.isValidUtf8()) {
            m_pos = start;
            fail(QStringLiteral("text is not valid UTF-8"));
        }
        return QString::fromUtf8(utf8);
    }
    case wire::Bytes:
        return take(readSize()).toByteArray();
    case wire::List:
    case wire::Map: {
        if (depth >= wire::maxNesting) {
            m_pos = start;
            fail(QStringLiteral("lists and maps nested deeper than %1").arg(wire::maxNesting));
        }
        const qsizetype count = readSize();
        // Every value takes at least one byte, so a count beyond the bytes left is a lie.
        const qsizetype minimumBytes = type == wire::Map ? 2 * count : count;
        if (minimumBytes > m_in.size() - m_pos)
            fail(QStringLiteral("%1 entries cannot fit in the %2 bytes left").arg(count).arg(m_in.size() - m_pos));
        if (type == wire::List) {
            ChannelList list;
            list.reserve(size_t(count));
            for (qsizetype i = 0; i < count; ++i)
                list.push_back(read(depth + 1));
            return list;
        }
        ChannelMap map;
        map.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            ChannelValue key = read(depth + 1);
            ChannelValue value = read(depth + 1);
            map.emplace_back(std::move(key), std::move(value));
        }
        return map;
    }
    default:
        m_pos = start;
        fail(QStringLiteral("unknown type byte %1").arg(type));
    }
}

void MessageReader::expectEnd() const
{
    if (!atEnd())
        fail(QStringLiteral("%1 bytes left over after the message").arg(m_in.size() - m_pos));
}

QByteArray encodeMessage(const ChannelValue &value)
{
    QByteArray out;
    MessageWriter(out).write(value);
    return out;
}

ChannelValue decodeMessage(QByteArrayView bytes)
{
    MessageReader reader(bytes);
    ChannelValue value = reader.read();
    reader.expectEnd();
    return value;
}

} // namespace kavri
