#pragma once

#include <QObject>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

// Prints "first frame" on standard output once the window has put its first frame on screen.
inline void reportFirstFrame(QQuickWindow *window)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        QObject::disconnect(*connection);
        std::puts("first frame");
        std::fflush(stdout);
    });
}
