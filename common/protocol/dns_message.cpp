/*
 * Builds and reads small DNS packets: queries for an address, and the replies to them. A client
 * sends what query() returns and reads the answer's header with parseReply(); the other side turns
 * the packet into a Question with parseQuery() and hands that to reply(). Both directions share
 * one rule for names, so a name that was parsed can be encoded again.
 */
#include "protocol/dns_message.h"

#include <QStringList>

#include <stdexcept>

namespace kavri::dns {

namespace {

constexpr qsizetype headerSize = 12;
constexpr quint16 typeA = 1;
constexpr quint16 classIn = 1;

// DNS numbers have the high byte first: the bytes 0x01 0x2c give 300. The caller makes sure that
// at + 1 is still inside the packet.
quint16 read16(const QByteArray &packet, qsizetype at)
{
    return quint16((uchar(packet.at(at)) << 8) | uchar(packet.at(at + 1)));
}

void append16(QByteArray &packet, quint16 value)
{
    packet += char(value >> 8);
    packet += char(value & 0xff);
}

bool isLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
        return false;
    for (const QChar c : label) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    }
    return true;
}

// Puts a length byte before each label and a zero after the last: "ab.c" becomes 2 a b 1 c 0. The
// name must have passed isHostName(), which keeps the lengths within 63 and the letters within
// Latin-1.
QByteArray encodedName(const QString &name)
{
    QByteArray encoded;
    for (const QString &label : name.split(u'.'))
        encoded += char(label.size()) + label.toLatin1();
    return encoded + '\0';
}

} // namespace

bool isHostName(QStringView name)
{
    // 253 characters encode to 255 bytes, the most DNS allows: each dot becomes a length byte, and
    // the first length and the final zero are added.
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QStringView label : name.split(u'.')) {
        if (!isLabel(label))
            return false;
    }
    return true;
}

QByteArray query(quint16 id, const QString &name)
{
    if (!isHostName(name))
        throw std::invalid_argument("not a host name: " + name.toStdString());
    QByteArray packet;
    append16(packet, id);
    append16(packet, 0x0100); // a standard query, recursion desired
    append16(packet, 1);      // one question
    packet.append(6, '\0');   // no answers, authorities or additions
    packet += encodedName(name);
    append16(packet, typeA);
    append16(packet, classIn);
    return packet;
}

std::optional<Question> parseQuery(const QByteArray &packet)
{
    // The smallest question takes 5 bytes: an empty name's zero, the type and the class. This
    // check also covers the header reads below.
    if (packet.size() < headerSize + 5)
        return std::nullopt;
    const quint16 flags = read16(packet, 2);
    // An answer, or an opcode other than a standard query.
    if ((flags & 0x8000) || (flags & 0x7800))
        return std::nullopt;
    if (read16(packet, 4) != 1 || read16(packet, 6) != 0 || read16(packet, 8) != 0)
        return std::nullopt;
    QStringList labels;
    qsizetype at = headerSize;
    while (true) {
        if (at >= packet.size())
            return std::nullopt;
        const int length = uchar(packet.at(at++));
        if (length == 0)
            break;
        // Compression pointers have the two top bits set, so as lengths they exceed 63 and are
        // refused here.
        if (length > 63 || at + length > packet.size())
            return std::nullopt;
        labels << QString::fromLatin1(packet.mid(at, length)).toLower();
        at += length;
    }
    // The root name has no labels and joins to an empty string, which isHostName() refuses.
    const QString name = labels.join(u'.');
    // The additional section may carry an EDNS record; anything else after the question is refused.
    if (!isHostName(name) || at + 4 > packet.size())
        return std::nullopt;
    if (read16(packet, at + 2) != classIn)
        return std::nullopt;
    const quint16 additional = read16(packet, 10);
    // For the name "a" the question's type starts at 15, so without additional records the packet
    // must be exactly 19 bytes long.
    if (additional == 0 && at + 4 != packet.size())
        return std::nullopt;
    return Question{read16(packet, 0), name, read16(packet, at)};
}

QByteArray reply(const Question &question, std::optional<quint32> address, Rcode rcode)
{
    const bool answered = address && question.type == typeA && rcode == Rcode::NoError;
    QByteArray packet;
    append16(packet, question.id);
    // The low four bits carry the code: NameError gives 0x8583.
    append16(packet, quint16(0x8580 | quint8(rcode))); // an authoritative answer, recursion asked and available
    append16(packet, 1);
    append16(packet, answered ? 1 : 0);
    packet.append(4, '\0');
    packet += encodedName(question.name);
    append16(packet, question.type);
    append16(packet, classIn);
    if (answered) {
        // The two top bits mark a pointer and the rest is offset 12, right after the header, where
        // the question's name begins.
        append16(packet, 0xc00c); // the name of the question
        append16(packet, typeA);
        append16(packet, classIn);
        packet.append(4, '\0'); // no time to live: every lookup of the name asks again
        append16(packet, 4);
        // High byte first: 0x7f000001 is written as 127, 0, 0, 1.
        for (int shift = 24; shift >= 0; shift -= 8)
            packet += char((*address >> shift) & 0xff);
    }
    return packet;
}

std::optional<Reply> parseReply(const QByteArray &packet)
{
    if (packet.size() < headerSize)
        return std::nullopt;
    const quint16 flags = read16(packet, 2);
    // The top bit marks an answer, and the opcode bits must be zero as in a standard query.
    if (!(flags & 0x8000) || (flags & 0x7800))
        return std::nullopt;
    return Reply{read16(packet, 0), quint8(flags & 0x000f), read16(packet, 6)};
}

} // namespace kavri::dns
