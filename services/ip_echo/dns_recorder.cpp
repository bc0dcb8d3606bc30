/*
 * Answers DNS queries for one domain over UDP and notes who asked for each name. A datagram passes
 * through parsing, the domain test, recording and the reply, all in read; listen must bind the
 * socket before any can arrive.
 */
#include "dns_recorder.h"

#include "protocol/dns_message.h"

#include <QNetworkDatagram>

namespace kavri::world {

DnsRecorder::DnsRecorder(QString domain, quint32 answer, Asker asker, QObject *parent)
    : QObject(parent), m_domain(domain.toLower()), m_answer(answer), m_asker(std::move(asker))
{
    QObject::connect(&m_socket, &QUdpSocket::readyRead, this, &DnsRecorder::read);
}

bool DnsRecorder::listen(const QHostAddress &address, quint16 port)
{
    return m_socket.bind(address, port);
}

bool DnsRecorder::inDomain(const QString &name) const
{
    // The dot makes the match end at a label: for example.org, a.example.org belongs and
    // notexample.org does not.
    return name == m_domain || name.endsWith(u'.' + m_domain);
}

void DnsRecorder::read()
{
    // Takes all waiting datagrams, since one readyRead may stand for several.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        const std::optional<dns::Question> question = dns::parseQuery(datagram.data());
        if (!question)
            continue;
        if (!inDomain(question->name)) {
            m_socket.writeDatagram(datagram.makeReply(dns::reply(*question, std::nullopt, dns::Rcode::Refused)));
            continue;
        }
        QStringList &askers = m_askers[question->name];
        if (askers.isEmpty()) {
            m_order.append(question->name);
            if (m_order.size() > nameLimit)
                m_askers.remove(m_order.takeFirst());
        }
        // The name recorded is the callback's choice and may differ from the sender's address.
        const QString asker = m_asker(datagram.senderAddress());
        if (!askers.contains(asker))
            askers.append(asker);
        m_socket.writeDatagram(datagram.makeReply(dns::reply(*question, m_answer)));
    }
}

} // namespace kavri::world
