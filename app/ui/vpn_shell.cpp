/*
 * Ties the session model to the window and the tray. start() builds the model and the tray bridge
 * over it; from then on each change of the model is passed on as changed(), and the properties are
 * worked out afresh from facts() when read. Exit and sign-out run as coroutines that wait for the
 * shell's own signals, so after a wait they check that the shell still exists and is not disposed.
 * dispose() sets its flag first and emits those signals last, which lets waiting flows end.
 */
#include "ui/vpn_shell.h"

#include "command_bridge/command_dispatcher.h"
#include "tray_bridge/vpn_model_tray_source.h"
#include "tray_bridge/windows_tray.h"
#include "ui/kavri_vpn_app.h"
#include "vpn_model/vpn_model.h"

#include "core/async/next_emission.h"

using namespace Qt::StringLiterals;

namespace kavri {

VpnShell::ModelFactory VpnShell::productionModel()
{
    return [](Clock &clock) { return VpnModel::create(clock); };
}

VpnShell::VpnShell(KavriVpnApp &app, Clock &clock, Messenger::End &tray, ModelFactory createModel, QObject *parent)
    : QObject(parent), m_app(app), m_clock(clock), m_trayEnd(tray), m_createModel(std::move(createModel))
{
    // themeMode has changed() as its notify signal, so a switch of the app's mode must be passed
    // on through it.
    QObject::connect(&app, &KavriVpnApp::modeChanged, this, &VpnShell::changed);
}

VpnShell::~VpnShell()
{
    // A flow that resumes during this call still finds its QPointer set, as QObject's own
    // destructor has not run yet; m_disposed is what stops it.
    dispose();
}

void VpnShell::start()
{
    // A second call, or one after dispose(), does nothing, so a running model is not replaced.
    if (m_model || m_disposed)
        return;
    m_model = m_createModel(m_clock);
    QObject::connect(m_model.get(), &VpnModel::changed, this, &VpnShell::changed);
    // The tray refers to this source and the source to the model. The members are declared in that
    // order, so they are destroyed the other way round, users first.
    m_traySource = std::make_unique<VpnModelTraySource>(*m_model);
    m_tray = std::make_unique<WindowsTray>(
        *m_traySource, m_trayEnd, m_clock,
        [this](bool settings) { select(settings ? Page::Settings : Page::Connection); }, [this] { exitFromTray(); });
    m_tray->setConnectionHandler([this](bool connect) {
        if (connect)
            m_model->connect();
        else
            m_model->disconnect();
    });
    m_tray->start();
    if (m_commands)
        m_commands->attach(*m_model);
    m_model->start(); // not awaited: the pages show its progress
    Q_EMIT changed();
}

void VpnShell::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is stopped, so a call or flow that comes in during the steps below
    // already sees it. The model object itself stays until the destructor, so facts() can still
    // read it.
    m_disposed = true;
    if (m_tray)
        m_tray->dispose();
    if (m_commands)
        m_commands->detach(); // before the model stops notifying, so waiting verbs end
    if (m_model)
        m_model->dispose();
    // Flows waiting for an answer or for the model resume now and find the shell disposed.
    m_exitAnswer = false;
    // Both signals are needed: exitFlow() waits for exitAnswered, untilIdle() for changed.
    Q_EMIT exitAnswered();
    Q_EMIT changed();
}

ShellFacts VpnShell::facts() const
{
    // Before start() there is no model to ask, so the window shows as loading and the other facts
    // keep their defaults.
    if (!m_model) {
        ShellFacts starting;
        starting.loading = true;
        return starting;
    }
    // A kill switch whose state is unknown counts as off here.
    return {
        .signedIn = m_model->signedIn(),
        .hasAccount = m_model->account().has_value(),
        .canDisconnect = m_model->canDisconnect(),
        .killSwitch = m_model->killSwitch().value_or(false),
        .tunnelUp = m_model->tunnelUp(),
        .busy = m_model->busy(),
        .loading = m_model->loading(),
        .message = m_model->message(),
    };
}

Page VpnShell::shownPage() const
{
    return kavri::shownPage(m_currentPage, facts().hasAccount);
}

void VpnShell::select(Page page)
{
    m_currentPage = page;
    Q_EMIT changed();
}

void VpnShell::disconnect()
{
    if (m_model)
        m_model->disconnect();
}

void VpnShell::panelAction()
{
    if (!m_model)
        return;
    if (accountPanel(facts()).opensSettings)
        select(Page::Settings);
    else
        m_model->refresh(); // not awaited: the model notifies as it goes
}

void VpnShell::changeTheme(ThemeMode mode)
{
    m_app.changeTheme(mode);
}

void VpnShell::signOut()
{
    // The flow's task is not awaited, so this returns at the flow's first wait and the rest runs
    // later.
    if (m_model)
        signOutFlow();
}

QCoro::Task<> VpnShell::signOutFlow()
{
    // Kept in the coroutine's frame, so it can be tested after the wait even when the shell is
    // gone; it has to come before any use of a member.
    QPointer<VpnShell> self(this);
    m_model->signOut();
    co_await untilIdle();
    // An account that is still there means the sign-out did not go through, and the page stays as
    // it is.
    if (self && !m_disposed && !facts().hasAccount)
        select(Page::Connection);
}

void VpnShell::exitFromTray()
{
    exitFlow(); // runs on by itself; it reports nothing to the tray
}

void VpnShell::answerExit(bool exit)
{
    // Answers count only while a confirmation is open; one that comes after the flow has moved on
    // changes nothing.
    if (!m_exiting)
        return;
    m_exitAnswer = exit;
    Q_EMIT exitAnswered();
}

QCoro::Task<> VpnShell::exitFlow()
{
    QPointer<VpnShell> self(this);
    const ExitStart start = exitStart(m_exiting, facts());
    if (start == ExitStart::Ignore)
        co_return;
    if (start == ExitStart::Refuse) {
        m_app.messages()->show(exitRefusedMessage);
        co_return;
    }
    if (start == ExitStart::Confirm) {
        // Set before the question goes out, because answerExit() drops answers while this is
        // false.
        setExiting(true);
        Q_EMIT exitConfirmationRequested();
        co_await NextEmission(this, &VpnShell::exitAnswered);
        if (!self || m_disposed)
            co_return;
        setExiting(false);
        // The facts are read again, as the model may have become busy while the question was open.
        if (!exitConfirmed(m_exitAnswer, facts().busy))
            co_return;
    }
    // A session that can be ended is ended before quitting. If canDisconnect still holds once the
    // model is idle, the app stays open.
    if (facts().canDisconnect) {
        m_model->disconnect();
        co_await untilIdle();
        if (!self || m_disposed)
            co_return;
        if (facts().canDisconnect) {
            select(Page::Connection); // its notice says why the disconnect failed
            co_return;
        }
    }
    co_await m_tray->quit();
}

QCoro::Task<> VpnShell::untilIdle()
{
    QPointer<VpnShell> self(this);
    // changed() fires for much more than the end of an action, so busy is tested again after each
    // emission. If the model is idle at the first test, this returns without waiting.
    while (self && !m_disposed && facts().busy)
        co_await NextEmission(this, &VpnShell::changed);
}

void VpnShell::setExiting(bool exiting)
{
    m_exiting = exiting;
    Q_EMIT changed();
}

ThemeMode VpnShell::themeMode() const
{
    return m_app.mode();
}

SignInStart *VpnShell::signInStart() const
{
    return m_app.signInStart();
}

QVariantList VpnShell::visiblePageList() const
{
    QVariantList pages;
    for (Page page : visiblePages(facts().hasAccount))
        pages.append(QVariant::fromValue(page));
    return pages;
}

QVariantList VpnShell::pageContents() const
{
    const ShellFacts shellFacts = facts();
    QVariantList contents;
    // The order has to match the values of Page, since the list is indexed by page.
    for (Page page : {Page::Connection, Page::Usage, Page::Account, Page::Settings})
        contents.append(QVariant::fromValue(pageContent(shellFacts, page)));
    return contents;
}

QVariantList VpnShell::pageNotices() const
{
    const ShellFacts shellFacts = facts();
    QVariantList notices;
    for (Page page : {Page::Connection, Page::Usage, Page::Account, Page::Settings})
        notices.append(showsPageNotice(shellFacts, page));
    return notices;
}

bool VpnShell::loading() const
{
    return facts().loading;
}

bool VpnShell::busy() const
{
    return facts().busy;
}

QString VpnShell::message() const
{
    return facts().message;
}

QString VpnShell::pageIcon(Page page)
{
    switch (page) {
    case Page::Connection: // an outlined shield
        return u"M12 3 L19.5 6 V11.5 C19.5 16.5 16.3 19.8 12 21.5 C7.7 19.8 4.5 16.5 4.5 11.5 V6 Z"_s;
    case Page::Usage: // a line chart
        return u"M4 19.5 H20 M5 16 L9.5 11 L13 14 L19.5 6.5"_s;
    case Page::Account: // an outlined person
        // The head is a circle of radius 3.5 drawn as two half arcs, from x 15.5 to 8.5 and back,
        // because an SVG arc that ends where it starts draws nothing. The gear's hole does the
        // same with radius 3.
        return u"M15.5 8.5 A3.5 3.5 0 1 1 8.5 8.5 A3.5 3.5 0 1 1 15.5 8.5 Z "
               u"M5.5 20 C5.5 15.8 8.4 13.5 12 13.5 C15.6 13.5 18.5 15.8 18.5 20"_s;
    case Page::Settings: // an outlined gear
        return u"M18.66 9.84 L20.99 10.03 L20.99 13.97 L18.66 14.16 L18.24 15.18 L19.75 16.96 L16.96 19.75 "
               u"L15.18 18.24 L14.16 18.66 L13.97 20.99 L10.03 20.99 L9.84 18.66 L8.82 18.24 L7.04 19.75 "
               u"L4.25 16.96 L5.76 15.18 L5.34 14.16 L3.01 13.97 L3.01 10.03 L5.34 9.84 L5.76 8.82 L4.25 7.04 "
               u"L7.04 4.25 L8.82 5.76 L9.84 5.34 L10.03 3.01 L13.97 3.01 L14.16 5.34 L15.18 5.76 L16.96 4.25 "
               u"L19.75 7.04 L18.24 8.82 Z M15 12 A3 3 0 1 1 9 12 A3 3 0 1 1 15 12 Z"_s;
    }
    return {};
}

} // namespace kavri
