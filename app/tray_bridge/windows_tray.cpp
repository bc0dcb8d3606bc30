#include "tray_bridge/windows_tray.h"

#include <QPointer>

namespace kavri {

namespace {

QCoro::Task<ChannelValue> replyValue(QCoro::Task<MethodReply> reply)
{
    co_return (co_await std::move(reply)).value();
}

// For the calls nobody waits for: a failure there has no one to tell.
template<typename T>
QCoro::Task<> ignoringFailure(QCoro::Task<T> work)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &) {}
}

std::optional<bool> readingOf(const ChannelValue &value)
{
    if (const bool *flag = value.asBool())
        return *flag;
    return std::nullopt;
}

} // namespace

ChannelValue trayUpdateArgument(TrayState state, bool killSwitch, const std::optional<TrayNotice> &notice,
                                const TrayActions &actions)
{
    return ChannelMap{
        {QStringLiteral("state"), trayStateName(state)},
        {QStringLiteral("killSwitch"), killSwitch},
        {QStringLiteral("title"), notice ? ChannelValue(notice->title) : ChannelValue()},
        {QStringLiteral("message"), notice ? ChannelValue(notice->message) : ChannelValue()},
        {QStringLiteral("settings"), notice && notice->settings},
        {QStringLiteral("action"), actions.action.isEmpty() ? ChannelValue() : ChannelValue(actions.action)},
        {QStringLiteral("actionEnabled"), actions.enabled},
        {QStringLiteral("location"), actions.location},
    };
}

WindowsTray::WindowsTray(TrayModelSource &model, Messenger::End &messenger, Clock &clock, OpenHandler onOpen,
                         ExitHandler onExit, QObject *parent)
    : QObject(parent),
      m_model(model),
      m_channel(messenger, channelName),
      m_clock(clock),
      m_onOpen(std::move(onOpen)),
      m_onExit(std::move(onExit))
{}

WindowsTray::~WindowsTray()
{
    dispose();
}

void WindowsTray::start()
{
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_channel.setHandler([this](const MethodCall &call) { return handleCall(call); });
    QObject::connect(&m_model, &TrayModelSource::changed, this, &WindowsTray::_update);
    _update();
    checkInternetInBackground();
    m_internetTimer = m_clock.startTimer(internetPeriod, [this] { checkInternetInBackground(); });
}

void WindowsTray::dispose()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_internetTimer)
        m_internetTimer->stop();
    QObject::disconnect(&m_model, &TrayModelSource::changed, this, &WindowsTray::_update);
    m_channel.removeHandler();
}

QCoro::Task<> WindowsTray::quit()
{
    // Without a host that can answer there is nothing to end; the app keeps running.
    return ignoringFailure(_invoke(QStringLiteral("quit")));
}

void WindowsTray::_update()
{
    if (m_stopped)
        return;
    const TrayModelView model = m_model.view();
    const TrayStatus::Update update = m_status.update(model);
    const Sent sent{update.state, model.killSwitch, trayActions(model)};
    // The model notifies on every telemetry sample; the host hears only real changes.
    if (m_lastSent == sent && !update.notice)
        return;
    m_lastSent = sent;
    ignoringFailure(_invoke(QStringLiteral("update"),
                            trayUpdateArgument(update.state, model.killSwitch == true, update.notice, sent.actions)));
}

QCoro::Task<> WindowsTray::_checkInternet()
{
    if (m_checkingInternet)
        co_return;
    m_checkingInternet = true;
    QPointer<WindowsTray> self(this);
    std::optional<bool> reading;
    try {
        reading = readingOf(co_await _invoke(QStringLiteral("internet")));
    } catch (...) {
        if (self)
            m_checkingInternet = false;
        throw;
    }
    if (!self)
        co_return;
    m_checkingInternet = false;
    if (m_stopped)
        co_return; // a reading that arrives after dispose is dropped
    m_status.readInternet(reading);
    _update();
}

QCoro::Task<ChannelValue> WindowsTray::_invoke(const QString &method, const ChannelValue &argument)
{
    return replyValue(m_channel.invoke(method, argument));
}

void WindowsTray::checkInternetInBackground()
{
    ignoringFailure(_checkInternet());
}

void WindowsTray::passOnConnection(const QString &method)
{
    // The host's menu shows the last update it heard, which the model may have left behind by
    // now: the request counts only while the menu of now offers it.
    const TrayActions now = trayActions(m_model.view());
    if (m_onConnection && now.enabled && now.action == method)
        m_onConnection(method == u"connect");
}

MethodReply WindowsTray::handleCall(const MethodCall &call)
{
    // Both handlers may end the bridge itself, so nothing of it is touched after them.
    if (call.method == u"open")
        m_onOpen(call.argument == ChannelValue(true));
    else if (call.method == u"exit")
        m_onExit();
    else if (call.method == u"connect" || call.method == u"disconnect")
        passOnConnection(call.method);
    return MethodReply::success();
}

} // namespace kavri
