#pragma once

#include "ui/app_colors.h"
#include "ui/sign_in_start.h"
#include "ui/theme_mode.h"
#include "ui/transient_messages.h"
#include "ui/vpn_shell.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQmlEngine;

namespace kavri {

class Clock;

// The root of the screens: the appearance in force (restored from the appearance file), the
// themes, the start at sign-in, the transient-message area and the shell below it. One per engine.
class KavriVpnApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's entry")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(kavri::ThemeModes::ThemeMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(kavri::TransientMessages *messages READ messages CONSTANT)
    Q_PROPERTY(kavri::VpnShell *shell READ shell CONSTANT)
public:
    KavriVpnApp(std::optional<QString> appearanceFile, std::unique_ptr<SignInStart> signInStart, Clock &clock,
                QQmlEngine &engine);
    ~KavriVpnApp() override;

    // The app built on this engine, or none.
    static KavriVpnApp *of(QQmlEngine *engine);
    static const KavriTheme &lightTheme();
    static const KavriTheme &darkTheme();

    QString title() const;
    ThemeMode mode() const { return m_mode; }
    std::optional<QString> appearanceFile() const { return m_appearanceFile; }
    TransientMessages *messages() { return &m_messages; }
    AppColors *appColors() { return &m_colors; }
    SignInStart *signInStart() { return m_signInStart.get(); }
    VpnShell *shell() const { return m_shell.get(); }
    // The home screen; set once by the entry, before the root is built.
    void setShell(std::unique_ptr<VpnShell> shell);

    // Shows the new appearance at once, then remembers it for the next start.
    Q_INVOKABLE void changeTheme(kavri::ThemeModes::ThemeMode mode);

Q_SIGNALS:
    void modeChanged();

private:
    const std::optional<QString> m_appearanceFile;
    ThemeMode m_mode;
    AppColors m_colors;
    TransientMessages m_messages;
    std::unique_ptr<SignInStart> m_signInStart;
    // Last, so it goes first: the shell still reads the app while it stops.
    std::unique_ptr<VpnShell> m_shell;
};

} // namespace kavri
