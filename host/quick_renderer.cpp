#include "quick_renderer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>

#if defined(Q_OS_LINUX)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

Q_LOGGING_CATEGORY(rendererLog, "kavri.renderer")

#if defined(Q_OS_LINUX)
// Both questions go out before the first answer is read: one round trip.
bool offersDirectRendering(xcb_connection_t *connection)
{
    const xcb_query_extension_cookie_t cookies[] = {xcb_query_extension(connection, 4, "DRI3"),
                                                    xcb_query_extension(connection, 4, "DRI2")};
    bool offered = false;
    for (const xcb_query_extension_cookie_t cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        offered = offered || (reply && reply->present);
        std::free(reply);
    }
    return offered;
}
#endif

OpenGlProbe probeOpenGl()
{
    OpenGlProbe probe;
#if defined(Q_OS_LINUX)
    // Other platforms (Wayland, offscreen) may answer for X too, without a connection.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        probe.directRendering = offersDirectRendering(x11->connection());
    // A render node for every DRM driver that can render; the NVIDIA driver may offer only its own device.
    probe.gpuDevice = !QDir(u"/dev/dri"_s).entryList({u"renderD*"_s}, QDir::System).isEmpty() ||
        QFileInfo::exists(u"/dev/nvidiactl"_s);
#endif
    return probe;
}

} // namespace

void selectQuickRenderer(const PlatformContext &platform)
{
    const QuickRendererChoice choice = chooseQuickRenderer(platform, probeOpenGl());
    if (choice.renderer == QuickRenderer::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(rendererLog).noquote() << "Qt Quick renderer: software, because" << choice.reason;
    } else {
        qCInfo(rendererLog).noquote() << "Qt Quick renderer: Qt's choice, because" << choice.reason;
    }
}

} // namespace kavri
