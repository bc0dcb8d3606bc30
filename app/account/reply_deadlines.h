#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QNetworkReply;

namespace kavri {

// Watches one reply through its three phases (connection set-up, request and response head,
// body) and aborts it when a phase outlasts its limit. Which phase ran out is kept so the
// caller can tell an unreachable service from a slow one.
class ReplyDeadlines : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Connect, Head, Body };

    ReplyDeadlines(QNetworkReply *reply, std::chrono::milliseconds connect, std::chrono::milliseconds head,
                   std::chrono::milliseconds body);

    std::optional<Phase> expired() const { return m_expired; }

private:
    void enter(Phase phase, std::chrono::milliseconds limit);
    void expire();

    QNetworkReply *m_reply;
    QTimer m_timer;
    Phase m_phase = Phase::Connect;
    std::chrono::milliseconds m_headLimit;
    std::chrono::milliseconds m_bodyLimit;
    std::optional<Phase> m_expired;
};

} // namespace kavri
