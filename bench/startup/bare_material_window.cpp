// The reference of the start-up benchmark: a Material window of the client's size and nothing else.
#include "first_frame_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &application, [](QObject *root) {
        if (auto *window = qobject_cast<QQuickWindow *>(root))
            reportFirstFrame(window);
    });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kavri/Bench/Bare/BareWindow.qml")));
    return engine.rootObjects().isEmpty() ? 1 : application.exec();
}
