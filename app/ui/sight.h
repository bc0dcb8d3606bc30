#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// Whether an item can be seen: it is visible and its window is on screen, neither hidden nor
// minimised. Animations run on it, so none runs where nobody can see it:
//   BusyIndicator { running: Sight.seen }
class Sight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Sight is an attached property")
    QML_ATTACHED(kavri::Sight)
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged)

public:
    // Anything but an item is never seen.
    explicit Sight(QObject *attachee);

    static Sight *qmlAttachedProperties(QObject *attachee) { return new Sight(attachee); }

    bool seen() const { return m_seen; }

Q_SIGNALS:
    void seenChanged();

private:
    void follow(QQuickWindow *window);
    void recheck();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowVisibility;
    bool m_seen = false;
};

} // namespace kavri
