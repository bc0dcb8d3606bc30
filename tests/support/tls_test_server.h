#pragma once

#include "child_process.h"
#include "test_paths.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace kavri::test {

// A TLS test server (`openssl s_server -www`) with the development certificate, answering any GET
// with its status page, which says whether the session was new or resumed. With `tickets` false
// it hands out no session to resume.
class TlsTestServer
{
public:
    explicit TlsTestServer(bool tickets = true) : m_port(freePort())
    {
        using namespace Qt::StringLiterals;
        QStringList arguments{u"s_server"_s, u"-www"_s,
                              u"-accept"_s,  u"127.0.0.1:%1"_s.arg(m_port),
                              u"-cert"_s,    developmentServerCertificate(),
                              u"-key"_s,     developmentServerKey()};
        if (!tickets)
            arguments << u"-num_tickets"_s << u"0"_s;
        m_server = std::make_unique<ServiceProcess>(u"/usr/bin/openssl"_s, arguments);
        m_server->waitForLine(QRegularExpression(u"^ACCEPT"_s));
    }

    // Its status page, under the name its certificate holds.
    QUrl url() const { return QUrl(QStringLiteral("https://localhost:%1/").arg(m_port)); }

private:
    // A port nobody listens on now.
    static quint16 freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("no free port");
        return probe.serverPort();
    }

    quint16 m_port;
    std::unique_ptr<ServiceProcess> m_server;
};

} // namespace kavri::test
