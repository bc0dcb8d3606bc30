/*
 * Holds one text and the timer that clears it; show() sets both.
 */
#include "ui/transient_messages.h"

namespace kavri {

TransientMessages::TransientMessages(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

void TransientMessages::show(const QString &text, std::chrono::milliseconds duration)
{
    setText(text);
    m_hideTimer = m_clock.startTimer(duration, [this] {
        m_hideTimer->stop();
        setText({});
    });
}

void TransientMessages::setText(const QString &text)
{
    // Showing the same text again emits nothing, but show() still gives it a fresh timer.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace kavri
