/*
 * Works out whether an item can be seen from its own visibility and its window's, and signals only
 * when the answer flips. follow() moves the visibility connection to the current window, and every
 * trigger ends in recheck().
 */
#include "ui/sight.h"

namespace kavri {

Sight::Sight(QObject *attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem *>(attachee))
{
    if (!m_item)
        return;
    connect(m_item, &QQuickItem::visibleChanged, this, &Sight::recheck);
    connect(m_item, &QQuickItem::windowChanged, this, &Sight::follow);
    // windowChanged reports later moves only, so the present window is taken up here.
    follow(m_item->window());
}

void Sight::follow(QQuickWindow *window)
{
    disconnect(m_windowVisibility);
    m_window = window;
    if (m_window)
        m_windowVisibility = connect(m_window, &QWindow::visibilityChanged, this, &Sight::recheck);
    recheck();
}

void Sight::recheck()
{
    const bool onScreen =
        m_window && m_window->visibility() != QWindow::Hidden && m_window->visibility() != QWindow::Minimized;
    const bool seen = m_item && m_item->isVisible() && onScreen;
    if (seen == m_seen)
        return;
    m_seen = seen;
    Q_EMIT seenChanged();
}

} // namespace kavri
