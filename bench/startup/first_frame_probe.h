#pragma once

#include <QObject>
#include <QQuickWindow>

#include <cstdio>

// Tells the start-up benchmark, on standard output, that the first frame is on screen.
inline void announceFirstFrame()
{
    std::puts("first frame");
    std::fflush(stdout);
}

// Announces the first frame once the window has put one on screen.
inline void reportFirstFrame(QQuickWindow *window)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, &announceFirstFrame, Qt::SingleShotConnection);
}
