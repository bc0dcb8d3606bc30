#include "ui/app_entry.h"

#include "ui/accessible_item.h"
#include "ui/kavri_vpn_app.h"
#include "ui/shell_rules.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// Readies the text of the shell's first frame: the font database, each face that frame sets
// text in and the shaping of its words (the pages' labels as entries and as the title, and the
// product's name). Texts start out in the toolkit's default font before they take the theme's.
void prepareFirstFrameText(const KavriTheme &theme, const QString &productName)
{
    QFontMetricsF(QGuiApplication::font()).height();
    QFont selectedEntry = theme.font;
    selectedEntry.setWeight(QFont::DemiBold);
    for (const Page page : visiblePages(/*hasAccount=*/true)) {
        for (const QFont &font : {theme.font, selectedEntry, theme.titleLarge})
            QFontMetricsF(font).horizontalAdvance(pageLabel(page));
    }
    QFontMetricsF(theme.brandName).horizontalAdvance(productName);
}

QVariantMap rootProperties(KavriVpnApp *app, const QRect &geometry)
{
    QVariantMap properties{{u"app"_s, QVariant::fromValue(app)}};
    if (geometry.isValid()) {
        // Made at its size, so the screens are laid out once.
        properties.insert(u"x"_s, geometry.x());
        properties.insert(u"y"_s, geometry.y());
        properties.insert(u"width"_s, geometry.width());
        properties.insert(u"height"_s, geometry.height());
    }
    return properties;
}

// The types of the screens that can come first, read on the type loader's thread while this one
// draws the first frame and the model starts; the pages then only make them. Kept with the app,
// so the engine keeps them read.
void prefetchFirstScreens(QQmlEngine &engine, KavriVpnApp *app)
{
    for (const char *screen : {"App/PageScroller.qml", "App/SignInView.qml", "Connection/ConnectionPage.qml"})
        new QQmlComponent(&engine, QUrl(u"qrc:/qt/qml/Kavri/"_s + QLatin1StringView(screen)),
                          QQmlComponent::Asynchronous, app);
}

} // namespace

QUrl AppEnvironment::defaultRoot()
{
    return QUrl(u"qrc:/qt/qml/Kavri/App/Main.qml"_s);
}

std::unique_ptr<QQuickWindow> startKavriVpnApp(QQmlEngine &engine, const AppEnvironment &environment)
{
    // Qt 6.4 does not look for modules under the resource prefix the screens' modules use.
    engine.addImportPath(u"qrc:/qt/qml"_s);
    const PlatformContext &platform = environment.platform;
    auto *app = new KavriVpnApp(appearanceFilePath(platform),
                                std::make_unique<SignInStart>(autostartEntryPath(platform), hostProgram(platform)),
                                *environment.clock, engine);
    app->setShell(
        std::make_unique<VpnShell>(*app, *environment.clock, environment.messenger->app(), environment.createModel));
    app->shell()->setCommands(environment.commands);

    // The type loader reads the screens on its own thread while this one prepares the text; the
    // synchronous load below then only waits for what is left of the reading.
    QQmlComponent reading(&engine);
    reading.loadUrl(environment.root, QQmlComponent::Asynchronous);
    prepareFirstFrameText(app->appColors()->theme(), app->title());
    QQmlComponent component(&engine, environment.root);
    QObject *root = component.isReady()
        ? component.createWithInitialProperties(rootProperties(app, environment.geometry))
        : nullptr;
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(root));
    if (!window) {
        if (component.isError())
            qWarning().noquote() << component.errorString();
        delete root;
        delete app;
        return nullptr;
    }
    prefetchFirstScreens(engine, app);
    // After the screens' module has put in the toolkit's own, so that ours is asked first.
    installAccessibleItems();

    // The shell starts when it is first shown: once the first frame is on screen, so that the
    // model's start-up (seven child processes started on this thread, and the tray's first
    // update) never delays it. Started in the background, nothing waits for a frame.
    if (environment.background)
        QMetaObject::invokeMethod(app->shell(), &VpnShell::start, Qt::QueuedConnection);
    else
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, app->shell(), &VpnShell::start,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    return window;
}

} // namespace kavri
