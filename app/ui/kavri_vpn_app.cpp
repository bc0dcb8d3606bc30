/*
 * Keeps the app's theme, messages and shell in one child of the QML engine, where of() finds it
 * again by object name. The theme choice is read from the appearance file at construction, and
 * changeTheme() applies a new one before trying to save it.
 */
#include "ui/kavri_vpn_app.h"

#include "ui/vpn_shell.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {
const KavriTheme &themeFor(ThemeMode mode)
{
    return mode == ThemeMode::Dark ? KavriVpnApp::darkTheme() : KavriVpnApp::lightTheme();
}
} // namespace

// The mode is read through the stored file path and the colours follow from the mode, so the
// header must declare those three members in this order.
KavriVpnApp::KavriVpnApp(std::optional<QString> appearanceFile, std::unique_ptr<SignInStart> signInStart, Clock &clock,
                         QQmlEngine &engine)
    : QObject(&engine),
      m_appearanceFile(std::move(appearanceFile)),
      m_mode(readThemeMode(m_appearanceFile)),
      m_colors(themeFor(m_mode)),
      m_messages(clock),
      m_signInStart(std::move(signInStart))
{
    // of() searches for this very name, so the two must match.
    setObjectName(u"KavriVpnApp"_s);
}

KavriVpnApp::~KavriVpnApp() = default;

void KavriVpnApp::setShell(std::unique_ptr<VpnShell> shell)
{
    m_shell = std::move(shell);
}

KavriVpnApp *KavriVpnApp::of(QQmlEngine *engine)
{
    return engine ? engine->findChild<KavriVpnApp *>(u"KavriVpnApp"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

const KavriTheme &KavriVpnApp::lightTheme()
{
    static const KavriTheme theme = kavriTheme(ThemeMode::Light);
    return theme;
}

const KavriTheme &KavriVpnApp::darkTheme()
{
    static const KavriTheme theme = kavriTheme(ThemeMode::Dark);
    return theme;
}

QString KavriVpnApp::title() const
{
    return u"Kavri VPN"_s;
}

void KavriVpnApp::changeTheme(ThemeMode mode)
{
    m_mode = mode;
    m_colors.setTheme(themeFor(mode));
    Q_EMIT modeChanged();
    if (!m_appearanceFile)
        return; // the choice lasts for this run only
    // A failed save leaves the new theme in force and only shows a message.
    if (!saveThemeMode(*m_appearanceFile, mode))
        m_messages.show(u"Couldn\u2019t save the appearance for next time."_s);
}

} // namespace kavri
