#pragma once

#include "channel/messenger.h"
#include "ui/shell_rules.h"
#include "ui/sign_in_start.h"
#include "ui/theme_mode.h"
#include "vpn_model/vpn_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kavri {

class Clock;
class CommandDispatcher;
class KavriVpnApp;
class TrayModelSource;
class WindowsTray;

// The content of the main window and the owner of the session model and the tray bridge: which
// pages are offered and shown, the header, the panel of a session without its account, and the
// tray's requests (show a page, exit). Rebuilds whenever the model notifies.
class VpnShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(kavri::VpnModel *model READ model NOTIFY changed)
    Q_PROPERTY(kavri::ThemeModes::ThemeMode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(kavri::SignInStart *signInStart READ signInStart CONSTANT)
    Q_PROPERTY(QVariantList visiblePages READ visiblePageList NOTIFY changed)
    Q_PROPERTY(kavri::ShellPages::Page currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(kavri::ShellPages::Page shownPage READ shownPage NOTIFY changed)
    Q_PROPERTY(QString shownLabel READ shownLabel NOTIFY changed)
    // The content of each page, indexed by page, so every page keeps its own while hidden.
    Q_PROPERTY(QVariantList pageContents READ pageContents NOTIFY changed)
    Q_PROPERTY(QVariantList pageNotices READ pageNotices NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool headerDisconnect READ headerDisconnect NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString panelDetail READ panelDetail NOTIFY changed)
    Q_PROPERTY(QString panelButton READ panelButton NOTIFY changed)
    Q_PROPERTY(bool exiting READ exiting NOTIFY changed)
public:
    using ModelFactory = std::function<std::unique_ptr<VpnModel>(Clock &clock)>;

    // The production model: the real account client and tunnel runtime.
    static ModelFactory productionModel();

    VpnShell(KavriVpnApp &app, Clock &clock, Messenger::End &tray, ModelFactory createModel, QObject *parent = nullptr);
    // Disposes the shell if nobody has.
    ~VpnShell() override;

    // The command line's end, which gets the model once it exists and loses it at dispose; none
    // by default. Before start(); it must outlive the shell.
    void setCommands(CommandDispatcher *commands) { m_commands = commands; }
    // Once, when the shell is first shown: creates the model and the tray bridge, starts the
    // bridge and then the model, without waiting for it.
    void start();
    // Stops the tray bridge, then the model. Flows still waiting resume and end.
    void dispose();

    VpnModel *model() const { return m_model.get(); }
    Clock &clock() const { return m_clock; }
    ShellFacts facts() const;
    Page currentPage() const { return m_currentPage; }
    Page shownPage() const;
    bool exiting() const { return m_exiting; }

    Q_INVOKABLE void select(kavri::ShellPages::Page page);
    Q_INVOKABLE void disconnect();
    // The account panel's button: the settings page when blocked, else another refresh.
    Q_INVOKABLE void panelAction();
    Q_INVOKABLE void changeTheme(kavri::ThemeModes::ThemeMode mode);
    // The account page's sign-out: back to the connection page once the account is gone.
    Q_INVOKABLE void signOut();
    // The tray's exit request.
    Q_INVOKABLE void exitFromTray();
    // The exit confirmation's answer; any way of closing it other than "Exit" is a no.
    Q_INVOKABLE void answerExit(bool exit);
    // Resumes once the model's running action has ended (or the shell was disposed).
    QCoro::Task<> untilIdle();

    Q_INVOKABLE static bool isWide(double availableWidth) { return kavri::isWide(availableWidth); }
    Q_INVOKABLE static QString pageLabel(kavri::ShellPages::Page page) { return kavri::pageLabel(page); }
    // The outlined icon of a page, as a 24-unit path.
    Q_INVOKABLE static QString pageIcon(kavri::ShellPages::Page page);

Q_SIGNALS:
    // After every change of the model or of the shell's own state.
    void changed();
    // The exit needs a confirmation; answerExit() gives it.
    void exitConfirmationRequested();
    // The confirmation was answered (or the shell is going away).
    void exitAnswered();

private:
    QCoro::Task<> exitFlow();
    QCoro::Task<> signOutFlow();
    ThemeMode themeMode() const;
    SignInStart *signInStart() const;
    QVariantList visiblePageList() const;
    QString shownLabel() const { return kavri::pageLabel(shownPage()); }
    QVariantList pageContents() const;
    QVariantList pageNotices() const;
    bool loading() const;
    bool busy() const;
    bool headerDisconnect() const { return showsHeaderDisconnect(facts(), shownPage()); }
    QString message() const;
    QString panelTitle() const { return accountPanel(facts()).title; }
    QString panelDetail() const { return accountPanel(facts()).detail; }
    QString panelButton() const { return accountPanel(facts()).button; }
    void setExiting(bool exiting);

    KavriVpnApp &m_app;
    Clock &m_clock;
    Messenger::End &m_trayEnd;
    ModelFactory m_createModel;
    std::unique_ptr<VpnModel> m_model;
    std::unique_ptr<TrayModelSource> m_traySource;
    std::unique_ptr<WindowsTray> m_tray;
    CommandDispatcher *m_commands = nullptr;
    Page m_currentPage = Page::Connection;
    bool m_exiting = false;
    bool m_exitAnswer = false;
    bool m_disposed = false;
};

} // namespace kavri
