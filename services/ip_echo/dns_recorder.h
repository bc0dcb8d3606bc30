#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QUdpSocket>

#include <functional>

namespace kavri::world {

// The name server of one test domain: answers every name under it with one address and keeps,
// per name, the addresses of the resolvers that asked, so that a client can learn who resolved
// a name it looked up. Names outside the domain are refused and not kept.
class DnsRecorder : public QObject
{
    Q_OBJECT
public:
    // Who counts as having asked, given the sender of a query.
    using Asker = std::function<QString(const QHostAddress &sender)>;

    DnsRecorder(QString domain, quint32 answer, Asker asker, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_socket.localPort(); }
    QString errorString() const { return m_socket.errorString(); }

    // The resolvers that asked for `name`, each once, in the order they first asked.
    QStringList askersOf(const QString &name) const { return m_askers.value(name.toLower()); }

    // Names kept at most; the oldest goes first.
    static constexpr qsizetype nameLimit = 4096;

private:
    void read();
    bool inDomain(const QString &name) const;

    QString m_domain;
    quint32 m_answer;
    Asker m_asker;
    QUdpSocket m_socket;
    QHash<QString, QStringList> m_askers;
    QStringList m_order;
};

} // namespace kavri::world
