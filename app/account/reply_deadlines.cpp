/*
 * Runs one single-shot timer through the phases of a reply, moved on by the reply's own signals.
 * Each phase starts with its full limit, and time left over from an earlier one is lost.
 */
#include "account/reply_deadlines.h"

#include <QNetworkReply>

namespace kavri {

ReplyDeadlines::ReplyDeadlines(QNetworkReply *reply, std::chrono::milliseconds connect,
                               std::chrono::milliseconds head, std::chrono::milliseconds body)
    : m_reply(reply), m_headLimit(head), m_bodyLimit(body)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, &ReplyDeadlines::expire);
    // A TLS connection is up once it is encrypted; a plain one once the request went out.
    const auto connected = [this] {
        // A TLS reply can emit both signals; the second must not restart the head limit.
        if (m_phase == Phase::Connect)
            enter(Phase::Head, m_headLimit);
    };
    QObject::connect(reply, &QNetworkReply::encrypted, this, connected);
    QObject::connect(reply, &QNetworkReply::requestSent, this, connected);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // Further header signals do not extend the body limit.
        if (m_phase != Phase::Body)
            enter(Phase::Body, m_bodyLimit);
    });
    QObject::connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    enter(Phase::Connect, connect);
}

void ReplyDeadlines::enter(Phase phase, std::chrono::milliseconds limit)
{
    m_phase = phase;
    m_timer.start(limit);
}

void ReplyDeadlines::expire()
{
    // Recorded before the abort, which can emit `finished` before it returns, so a handler already
    // sees the phase.
    m_expired = m_phase;
    m_reply->abort();
}

} // namespace kavri
