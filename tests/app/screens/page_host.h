#pragma once

#include "vpn_model/vpn_model.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>

#include <memory>

namespace kavri::test {

// One screen page in a themed window, bound to a model; the page reads the time by its clock.
class PageHost
{
public:
    enum class Page { Connection, Usage };

    PageHost(Page page, VpnModel &model, QSize size = {1000, 900}, bool dark = false);

    QQuickWindow *window() const { return m_window; }
    QQuickItem *page() const;
    // The item with this objectName inside the page; fails the test when there is none.
    QQuickItem *item(const char *objectName) const;
    QString text(const char *objectName) const;
    bool shown(const char *objectName) const;
    void resize(QSize size);
    // Waits until the window has drawn the current state and returns it.
    QImage grab();

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace kavri::test
