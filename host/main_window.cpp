#include "main_window.h"

#include "title_bar_theme.h"
#include "ui/product_mark.h"
#include "ui/shell_rules.h"

#include <QCloseEvent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>

namespace kavri {

MainWindow::MainWindow(AppEnvironment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{}

MainWindow::~MainWindow()
{
    release();
}

void MainWindow::release()
{
    m_trayIcon.reset();
    // The window sends events while it is being destroyed; none of them is ours to handle.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.reset();
    m_engine.reset();
}

bool MainWindow::createWindow(const QString &title, QPoint origin, QSize size)
{
    release();
    m_engine = std::make_unique<QQmlEngine>();
    AppEnvironment environment = m_environment;
    environment.geometry = QRect(origin, size);
    m_window = startKavriVpnApp(*m_engine, environment);
    if (!m_window) {
        std::fputs("Failed to create view controller.\n", stderr);
        release();
        return false;
    }
    m_window->setTitle(title);
    m_window->setIcon(ProductMark::icon());
    m_window->setMinimumSize(minimumWindowSize);
    // The origin places the frame, as the window manager draws it, so the title bar is on screen.
    m_window->setFramePosition(origin);
    m_window->installEventFilter(this);
    applyTitleBarTheme(*m_window);
    // Drawn once the loop runs, like every later frame; in the background only when asked for.
    if (!m_environment.background)
        QMetaObject::invokeMethod(this, &MainWindow::showAfterFirstFrame, Qt::QueuedConnection);
    return true;
}

void MainWindow::showAfterFirstFrame()
{
    if (!m_window)
        return;
    // The software renderer draws the first frame into the hidden window, so the window appears
    // with it. A GPU renderer could do so only on a device of its own, made for that one frame
    // and thrown away, which costs more than the frame; it draws the first frame as the window
    // appears.
    if (m_window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        m_window->grabWindow();
    connect(
        m_window.get(), &QQuickWindow::frameSwapped, this,
        [this] {
            m_firstFrameShown = true;
            Q_EMIT shown();
        },
        Qt::SingleShotConnection);
    m_window->show();
}

void MainWindow::activate()
{
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::Minimized)
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || watched != m_window.get())
        return QObject::eventFilter(watched, event);
    if (m_trayIcon && m_trayIcon->hideOnClose()) {
        m_window->hide();
        event->ignore();
        return true;
    }
    if (m_trayIcon && m_trayIcon->closeThroughTheApp()) {
        event->ignore();
        return true;
    }
    Q_EMIT closed();
    return false;
}

} // namespace kavri
