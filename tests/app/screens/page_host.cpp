/*
 * Shows one QML page in a themed, scrolling window and gives tests access to its items by
 * objectName. The constructor puts the page's type name into a QML source, hands over the model,
 * loads the window, applies the dark theme if asked and sets the size. The other methods work on
 * that live window, so the engine that owns it and the model it refers to must outlast their use.
 * Problems in loading or finding an item end the program at once instead of returning null.
 */
#include "page_host.h"

#include "screens/common/model_view.h"
#include "ui/app_colors.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace kavri::test {

namespace {

// The page inside the margins of a window that scrolls, as the shell shows it.
const char *const windowSource = R"(
import QtQuick
import QtQuick.Controls.Material
import Kavri.App
import Kavri.Connection
import Kavri.Usage

ApplicationWindow {
    id: window
    required property QtObject model
    visible: true
    color: AppColors.colors.surface
    font: AppColors.theme.font
    locale: Qt.locale("en_US")
    Material.theme: AppColors.theme.dark ? Material.Dark : Material.Light
    Material.primary: AppColors.colors.primary
    Material.accent: AppColors.colors.primary
    Material.background: AppColors.colors.surface
    Material.foreground: AppColors.colors.onSurface

    Flickable {
        anchors.fill: parent
        contentHeight: page.height + 56
        %1 {
            id: page
            objectName: "page"
            x: 28
            y: 28
            width: Math.min(880, window.width - 56)
            height: implicitHeight
            model: window.model
        }
    }
}
)";

} // namespace

PageHost::PageHost(Page page, VpnModel &model, QSize size, bool dark)
    : m_engine(std::make_unique<QQmlApplicationEngine>())
{
    // Qt 6.4 does not look in the resources of the modules by itself.
    m_engine->addImportPath(u"qrc:/qt/qml"_s);
    // Has to happen before loadData(): the window declares model as a required property and cannot
    // be created without it. The pointer is passed as a plain QObject to match the QtObject type
    // of that property.
    m_engine->setInitialProperties({{u"model"_s, QVariant::fromValue<QObject *>(&model)}});
    const QString name = page == Page::Connection ? u"ConnectionPage"_s : u"UsagePage"_s;
    m_engine->loadData(QString::fromLatin1(windowSource).arg(name).toUtf8());
    // loadData() returns nothing; an empty list of root objects is how a QML error shows up here.
    if (m_engine->rootObjects().isEmpty())
        qFatal("the page's window did not load");
    // The engine owns its root objects, so this is a borrowed pointer that ends with m_engine.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    // The module's types exist once the window has imported it.
    const int colorsType = qmlTypeId("Kavri.App", 1, 0, "AppColors");
    // The colours are a singleton of this engine, so a dark theme set here does not carry over to
    // another PageHost.
    if (auto *colors = m_engine->singletonInstance<AppColors *>(colorsType); colors && dark) {
        colors->setTheme(kavriTheme(ThemeMode::Dark));
        // The colours fade into the new theme. Waiting the length of the fade and 50 ms more keeps
        // a grab from catching colours in between.
        QTest::qWait(AppColors::crossFadeMilliseconds + 50);
    }
    resize(size);
}

QQuickItem *PageHost::page() const
{
    return item("page");
}

QQuickItem *PageHost::item(const char *objectName) const
{
    // The search is recursive and starts at the window, so it also finds deeply nested items. With
    // a repeated objectName it returns just one of them.
    auto *found = m_window->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    // qFatal() ends the program, which is why text() and shown() can use the result without a null
    // check.
    if (!found)
        qFatal("no item named %s", objectName);
    return found;
}

// An item that has no text property gives an empty string, the same as an empty text, so a
// comparison with "" does not prove that the property exists.
QString PageHost::text(const char *objectName) const
{
    return item(objectName)->property("text").toString();
}

// Visibility includes that of the parents: an item inside a hidden one is not shown. An item
// scrolled out of view still counts as shown.
bool PageHost::shown(const char *objectName) const
{
    return item(objectName)->isVisible();
}

void PageHost::resize(QSize size)
{
    // The page's width follows the window's: a 1000 wide window gives min(880, 1000 - 56) = 880, a
    // 600 wide one gives 544. Processing events lets pending layout work run before the caller
    // looks at items.
    m_window->resize(size);
    QCoreApplication::processEvents();
}

QImage PageHost::grab()
{
    return m_window->grabWindow();
}

} // namespace kavri::test
