#include "app_entry.h"

#include "kavri_vpn_app.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kavri {

QUrl AppEnvironment::defaultRoot()
{
    return QUrl(u"qrc:/qt/qml/Kavri/App/Main.qml"_s);
}

QQuickWindow *startKavriVpnApp(QQmlApplicationEngine &engine, const AppEnvironment &environment)
{
    // Qt 6.4 does not look for modules under the resource prefix the screens' modules use.
    engine.addImportPath(u"qrc:/qt/qml"_s);
    auto *app = new KavriVpnApp(appearanceFilePath(environment.platform), *environment.clock, engine);
    app->setShell(std::make_unique<VpnShell>(*app, *environment.clock, environment.messenger->app(),
                                              environment.createModel));
    engine.setInitialProperties({{u"app"_s, QVariant::fromValue(app)}});
    engine.load(environment.root);
    const QList<QObject *> roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
    if (!window) {
        delete app;
        return nullptr;
    }
    // The shell starts when it is first shown: once the first frame is on screen, so that the
    // model's start-up never delays it.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(
        window, &QQuickWindow::frameSwapped, app->shell(),
        [firstFrame, shell = app->shell()] {
            QObject::disconnect(*firstFrame);
            shell->start();
        },
        Qt::QueuedConnection);
    return window;
}

} // namespace kavri
