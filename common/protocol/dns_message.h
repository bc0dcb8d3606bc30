#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kavri::dns {

// The few DNS messages the leak check and its recorder exchange: one question over UDP, one A
// record or none in the answer. Names are host names in lower case ("abc.leak.example"), at
// most 253 characters of labels of 1 to 63 letters, digits and inner hyphens.
bool isHostName(QStringView name);

// A recursive query for the A record of `name`. Throws std::invalid_argument for a name that is
// no host name.
QByteArray query(quint16 id, const QString &name);

struct Question
{
    quint16 id = 0;
    QString name; // lower case
    quint16 type = 0;
};

// A standard query with exactly one question of class IN and a host name; none for anything else
// (an answer, another opcode, compression, trailing bytes).
std::optional<Question> parseQuery(const QByteArray &packet);

enum class Rcode : quint8 { NoError = 0, NameError = 3, Refused = 5 };

// The answer to `question`: its A record `address` with no time to live when given and asked
// for, else no record; `rcode` says why there is none.
QByteArray reply(const Question &question, std::optional<quint32> address, Rcode rcode = Rcode::NoError);

struct Reply
{
    quint16 id = 0;
    quint8 rcode = 0;
    quint16 answers = 0;
};

// The header of an answer; none for a packet that is no answer.
std::optional<Reply> parseReply(const QByteArray &packet);

} // namespace kavri::dns
