#pragma once

#include <QObject>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

// Tells the start-up benchmark, on standard output, that the first frame is on screen.
inline void announceFirstFrame()
{
    std::puts("first frame");
    std::fflush(stdout);
}

// Announces the first frame once the window has put one on screen.
inline void reportFirstFrame(QQuickWindow *window)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        QObject::disconnect(*connection);
        announceFirstFrame();
    });
}
