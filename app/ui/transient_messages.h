#pragma once

#include "core/clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace kavri {

// The area at the bottom of the window in which one short message shows for a while. A new
// message replaces the one on screen and starts its own time.
class TransientMessages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr std::chrono::milliseconds defaultDuration{4'000};

    explicit TransientMessages(Clock &clock, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void show(const QString &text, std::chrono::milliseconds duration = defaultDuration);

Q_SIGNALS:
    void textChanged();

private:
    void setText(const QString &text);

    Clock &m_clock;
    QString m_text;
    std::unique_ptr<ClockTimer> m_hideTimer;
};

} // namespace kavri
