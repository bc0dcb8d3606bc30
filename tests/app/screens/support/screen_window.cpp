/*
 * Starts the app's main window on a recording model and gives tests a way to work it with real key
 * events. The constructor fills an AppEnvironment with fakes and a temporary configuration folder,
 * and the app calls back for its model. Actions find their control among the visible items, send
 * keys and then settle(), so the next check sees the updated scene.
 */
#include "screen_window.h"

#include "find_named.h"
#include "ui/app_entry.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTest>

#include <stdexcept>

namespace kavri::test {

using namespace Qt::StringLiterals;

ScreenWindow::ScreenWindow(std::optional<QString> serviceOrigin, QMap<QString, QJsonObject> storageAnswers)
{
    AppEnvironment environment;
    environment.clock = &m_clock;
    environment.messenger = &m_messenger;
    environment.platform.os = OperatingSystem::Linux;
    environment.platform.environment = QProcessEnvironment();
    environment.platform.environment.insert(u"XDG_CONFIG_HOME"_s, m_config.path());
    // The model is made through this callback, which also sets m_account, so account() is usable
    // only once it has run. Given storage answers replace defaults with the same key, so a "Load"
    // entry takes the place of the signed-out one.
    environment.createModel = [this, serviceOrigin, storageAnswers](Clock &clock) {
        auto model = makeScreenModel(clock, m_account, serviceOrigin);
        m_account->answers.insert(storageAnswers);
        return model;
    };
    m_window = startKavriVpnApp(m_engine, environment);
    if (!m_window)
        throw std::runtime_error("the main window could not be made");
    m_window->resize(1000, 900);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        throw std::runtime_error("the main window was not shown");
    settle();
}

// Closes the window while the engine and the other members still exist; they are destroyed only
// after this body.
ScreenWindow::~ScreenWindow()
{
    if (m_window)
        m_window->close();
}

VpnShell &ScreenWindow::shell()
{
    return *app().shell();
}

KavriVpnApp &ScreenWindow::app()
{
    return *KavriVpnApp::of(&m_engine);
}

QString ScreenWindow::appearanceFile() const
{
    return m_config.filePath(u"KavriVPN/appearance.txt"_s);
}

void ScreenWindow::notify()
{
    model().notifyListeners();
    settle();
}

void ScreenWindow::show(ShellPages::Page page)
{
    shell().select(page);
    settle();
}

QQuickItem *ScreenWindow::item(const QString &objectName)
{
    if (QQuickItem *found = findShown(m_window->contentItem(), objectName))
        return found;
    throw std::runtime_error("no visible control named " + objectName.toStdString());
}

bool ScreenWindow::shows(const QString &objectName)
{
    return findShown(m_window->contentItem(), objectName) != nullptr;
}

// Space is sent to the window, so it reaches whichever item has the focus; that is why focus is
// forced first.
void ScreenWindow::press(const QString &objectName)
{
    QQuickItem *control = item(objectName);
    control->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    settle();
}

void ScreenWindow::typeInto(const QString &objectName, const QString &text)
{
    QQuickItem *field = item(objectName);
    field->forceActiveFocus(Qt::TabFocusReason);
    // Selects and deletes the old text, so the field ends up with the new text alone.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Delete);
    // Characters go in one by one as key clicks. Keep to Latin-1 text: toLatin1() gives 0 for
    // other characters.
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
    settle();
}

void ScreenWindow::settle()
{
    // Enough turns of the event loop for bindings, layouts and one frame.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletions, so items released with
        // deleteLater() would otherwise linger.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void ScreenWindow::screenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("KAVRI_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(AppColors::crossFadeMilliseconds + 50); // a theme change has faded in
    m_window->grabWindow().save(QDir(folder).filePath(name + u".png"_s));
}

void ScreenWindow::screenshotBoth(const QString &name)
{
    // Returns before touching the theme, so ordinary runs don't switch modes here.
    if (qEnvironmentVariableIsEmpty("KAVRI_SCREENSHOT_DIR"))
        return;
    const ThemeMode kept = app().mode();
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        app().changeTheme(mode);
        settle();
        screenshot(name + (mode == ThemeMode::Light ? u"-light"_s : u"-dark"_s));
    }
    // Put back so that checks after a picture still see the mode the test had chosen.
    app().changeTheme(kept);
    settle();
}

} // namespace kavri::test
