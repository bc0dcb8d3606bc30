/*
 * Answers command lines by running their verb on the attached session model. answerLine() parses a
 * line and run() checks it and picks the handler. A handler that needs the model first awaits
 * obstacle(); one that changes something then starts it through act() and judges the result from
 * the model's state. Both waits rest on untilModel(), which sleeps on modelChanged and asks
 * m_flows whether the attachment still lasts. The model can come or go during an await, so m_model
 * is used afterwards only once it is known to be present.
 */
#include "command_bridge/command_dispatcher.h"

#include "command_bridge/command_reports.h"
#include "core/async/next_emission.h"
#include "core/async/outcome.h"
#include "vpn_model/diagnostics_bundle.h"
#include "vpn_model/friendly.h"

#include <QDir>
#include <QFileInfo>

#include <map>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// The answer whenever the model or this dispatcher went away before the verb could finish.
const QString closingMessage = u"Kavri VPN is closing."_s;

// Why `id` cannot be chosen, or none.
std::optional<CommandAnswer> locationRefusal(const VpnModel &model, const QString &id)
{
    // Looks the location up by its id, not its shown name; an unknown id gives null and is
    // answered before selectable() is asked.
    const VpnGateway *gateway = model.state().gateway(id);
    if (!gateway)
        return CommandAnswer::failure(u"There is no location “%1”. “kavri locations” lists them."_s.arg(id));
    if (!gateway->selectable())
        return CommandAnswer::failure(u"%1 is not available right now."_s.arg(gateway->name));
    return std::nullopt;
}

} // namespace

CommandDispatcher::CommandDispatcher(ShowWindow showWindow, QObject *parent)
    : QObject(parent), m_showWindow(std::move(showWindow))
{}

CommandDispatcher::~CommandDispatcher()
{
    // Qualified because this class has its own disconnect(), the verb's handler, which hides the
    // one of QObject.
    QObject::disconnect(m_modelConnection);
    m_model = nullptr;
    // Closed before the signal: a waiting verb tests its guard as it wakes, and would go back to
    // waiting if the scope were still open.
    m_flows.close();
    Q_EMIT modelChanged(); // waiting verbs resume and find the scope closed
}

void CommandDispatcher::attach(VpnModel &model)
{
    QObject::disconnect(m_modelConnection);
    m_model = &model;
    // The new epoch ends verbs waiting on the former model, while those still waiting for a first
    // model hold only a life guard and go on. It does not reopen a closed scope, so attaching
    // after detach() leaves the verbs failing.
    m_flows.renew();
    m_modelConnection = QObject::connect(&model, &VpnModel::changed, this, &CommandDispatcher::modelChanged);
    Q_EMIT modelChanged();
}

void CommandDispatcher::detach()
{
    QObject::disconnect(m_modelConnection);
    // Without a model the scope stays open, so verbs waiting for the first one keep waiting.
    if (!m_model)
        return;
    m_model = nullptr;
    m_flows.close();
    Q_EMIT modelChanged(); // waiting verbs resume and find the scope closed
}

CommandDispatcher::Handler CommandDispatcher::handlerOf(CommandVerb::Id verb)
{
    using Id = CommandVerb::Id;
    static const std::map<Id, Handler> handlers{
        {Id::status, &CommandDispatcher::status},
        {Id::locations, &CommandDispatcher::locations},
        {Id::connect, &CommandDispatcher::connectTo},
        {Id::disconnect, &CommandDispatcher::disconnect},
        {Id::switchLocation, &CommandDispatcher::switchTo},
        {Id::killSwitch, &CommandDispatcher::killSwitch},
        {Id::check, &CommandDispatcher::check},
        {Id::diagnostics, &CommandDispatcher::diagnostics},
        {Id::show, &CommandDispatcher::show},
    };
    // A verb missing from the map gives null, which run() turns into a failure answer.
    const auto found = handlers.find(verb);
    return found == handlers.end() ? nullptr : found->second;
}

// Uses the same lookup as run(), so the list names just the verbs that run() can hand on.
QStringList CommandDispatcher::handledVerbs()
{
    QStringList verbs;
    for (const CommandVerb &verb : commandVerbs()) {
        if (handlerOf(verb.id))
            verbs.append(verb.name);
    }
    return verbs;
}

// Takes the line by value, since a coroutine outlives its caller's arguments when it suspends. A
// line that cannot be parsed still gets an answer, with the parser's reason.
QCoro::Task<QByteArray> CommandDispatcher::answerLine(QByteArray line)
{
    auto parsed = parseRequest(line);
    if (const auto *error = std::get_if<ProtocolError>(&parsed))
        co_return encodeAnswer(CommandAnswer::failure(error->reason));
    co_return encodeAnswer(co_await run(std::get<CommandRequest>(std::move(parsed))));
}

QCoro::Task<CommandAnswer> CommandDispatcher::run(CommandRequest request)
{
    const CommandVerb *verb = findCommandVerb(request.verb);
    if (!verb)
        co_return CommandAnswer::failure(u"There is no verb “%1”."_s.arg(request.verb));
    // Handlers rely on this check: switchTo() and killSwitch() read their first argument without
    // testing that there is one.
    if (const std::optional<QString> problem = argumentProblem(*verb, request.arguments))
        co_return CommandAnswer::failure(*problem);
    if (const Handler handler = handlerOf(verb->id))
        co_return co_await (this->*handler)(request.arguments);
    co_return CommandAnswer::failure(u"This copy of Kavri VPN cannot run “%1”."_s.arg(request.verb));
}

QCoro::Task<bool> CommandDispatcher::untilModel(bool idle)
{
    // A client started for this request has no model yet: the shell attaches it shortly.
    const FlowGuard life = m_flows.lifeGuard();
    while (life.holds() && !m_model)
        co_await NextEmission(this, &CommandDispatcher::modelChanged);
    if (!life.holds())
        co_return false;
    // Taken only now, when a model is there. A verb that began at epoch 0 sees the first attach()
    // make it 1; an epoch guard taken at the start would have failed it.
    const FlowGuard attachment = m_flows.epochGuard();
    // Each wake tests everything again, because modelChanged tells only that something changed.
    // The guard comes first, as it reads shared state that does not depend on this object being
    // alive.
    while (attachment.holds() && m_model && (m_model->loading() || (idle && m_model->busy())))
        co_await NextEmission(this, &CommandDispatcher::modelChanged);
    co_return attachment.holds() && m_model;
}

QCoro::Task<std::optional<CommandAnswer>> CommandDispatcher::obstacle(Need need)
{
    // An action of the window (or of another kavri) runs to its end first; a status does not wait.
    const bool present = co_await untilModel(need != Need::started);
    if (!present)
        co_return CommandAnswer::failure(closingMessage);
    // Asked only after the wait, when loading and any running action have ended and can no longer
    // change the answer.
    if (need == Need::session && !m_model->signedIn())
        co_return CommandAnswer::failure(u"Sign in to Kavri VPN first: “kavri show” opens its window."_s);
    co_return std::nullopt;
}

// The caller must have passed obstacle(), as the model is used at once. The action has to make the
// model busy before `start` returns; otherwise the wait sees an idle model and ends immediately.
// None means only that the action ended, not that it succeeded.
QCoro::Task<std::optional<CommandAnswer>> CommandDispatcher::act(std::function<void(VpnModel &)> start)
{
    start(*m_model);
    const bool present = co_await untilModel(true);
    co_return present ? std::nullopt : std::optional(CommandAnswer::failure(closingMessage));
}

// Prefers the model's own message and uses `fallback` only when that is empty. Needs an attached
// model.
CommandAnswer CommandDispatcher::failureOr(const QString &fallback) const
{
    const QString message = m_model->message();
    return CommandAnswer::failure(message.isEmpty() ? fallback : message);
}

CommandAnswer CommandDispatcher::statusAnswer() const
{
    return CommandAnswer::success(statusReport(m_model->state(), m_model->signedIn(), m_model->nowMs()));
}

QCoro::Task<CommandAnswer> CommandDispatcher::status(QStringList)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::started);
    co_return stop ? *stop : statusAnswer();
}

QCoro::Task<CommandAnswer> CommandDispatcher::locations(QStringList)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::idle);
    co_return stop ? *stop : CommandAnswer::success(locationsReport(m_model->state()));
}

QCoro::Task<CommandAnswer> CommandDispatcher::connectTo(QStringList arguments)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::session);
    if (stop)
        co_return *stop;
    // Without an argument the verb aims at the location the model already targets.
    const QString target = arguments.value(0, m_model->state().targetRegion());
    if (m_model->canDisconnect()) {
        // Asking for what already holds is a success: with a verified connection to A, “connect A”
        // starts nothing and reports the status.
        if (m_model->isProtected() && m_model->activeRegion() == target)
            co_return statusAnswer();
        co_return CommandAnswer::failure(
            m_model->activeRegion() == target || arguments.isEmpty()
                ? u"Kavri VPN is connected but not verified. “kavri status” shows why."_s
                : u"Kavri VPN is already connected. “kavri switch LOCATION” changes the location."_s);
    }
    if (!arguments.isEmpty()) {
        if (const std::optional<CommandAnswer> refused = locationRefusal(*m_model, target))
            co_return *refused;
        m_model->selectRegion(target);
        // selectRegion() reports nothing here, so the target is read back to learn whether the
        // choice was taken.
        if (m_model->state().targetRegion() != target)
            co_return CommandAnswer::failure(u"The location cannot be changed right now."_s);
    }
    const std::optional<CommandAnswer> gone = co_await act([](VpnModel &model) { model.connect(); });
    if (gone)
        co_return *gone;
    // Only a protected state counts as success; an action that merely ended is a failure with the
    // model's message.
    co_return m_model->isProtected() ? statusAnswer() : failureOr(u"Kavri VPN could not verify the connection."_s);
}

QCoro::Task<CommandAnswer> CommandDispatcher::disconnect(QStringList)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::idle);
    // `stop` is tested first because there may be no model to ask when it is set. Having nothing
    // to disconnect is a success.
    if (stop || !m_model->canDisconnect())
        co_return stop ? *stop : statusAnswer();
    const std::optional<CommandAnswer> gone = co_await act([](VpnModel &model) { model.disconnect(); });
    if (gone)
        co_return *gone;
    co_return m_model->canDisconnect() ? failureOr(u"Kavri VPN could not disconnect."_s) : statusAnswer();
}

QCoro::Task<CommandAnswer> CommandDispatcher::switchTo(QStringList arguments)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::session);
    if (stop)
        co_return *stop;
    const QString target = arguments.first();
    if (const std::optional<CommandAnswer> refused = locationRefusal(*m_model, target))
        co_return *refused;
    // Comes before the canSwitchLocation() test, so being at the target already succeeds even
    // where switching is not possible.
    if (m_model->isProtected() && m_model->activeRegion() == target)
        co_return statusAnswer();
    if (!m_model->canSwitchLocation()) {
        co_return CommandAnswer::failure(u"Switching needs a verified connection at a service that supports it; "
                                         u"“kavri connect LOCATION” connects when disconnected."_s);
    }
    m_model->selectRegion(target);
    if (!m_model->switchSelected())
        co_return CommandAnswer::failure(u"The location cannot be changed right now."_s);
    const std::optional<CommandAnswer> gone = co_await act([](VpnModel &model) { model.switchLocation(); });
    if (gone)
        co_return *gone;
    // Protection alone is not enough: a switch from A to B that leaves a verified connection to A
    // is a failure.
    if (!m_model->isProtected() || m_model->activeRegion() != target)
        co_return failureOr(u"Kavri VPN could not switch to %1."_s.arg(m_model->locationName(target)));
    co_return statusAnswer();
}

QCoro::Task<CommandAnswer> CommandDispatcher::killSwitch(QStringList arguments)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::idle);
    if (stop)
        co_return *stop;
    // Everything other than “on” means off here, so the allowed values must be checked before this
    // handler runs.
    const bool on = arguments.first() == u"on";
    const std::optional<CommandAnswer> gone = co_await act([on](VpnModel &model) { model.changeKillSwitch(on); });
    if (gone)
        co_return *gone;
    co_return m_model->killSwitch() == on ? statusAnswer()
                                          : failureOr(u"Kavri VPN could not change the kill switch."_s);
}

QCoro::Task<CommandAnswer> CommandDispatcher::check(QStringList)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::session);
    if (stop)
        co_return *stop;
    // checkLeaks() is awaited directly rather than through act(), so this handler guards the
    // attachment itself. If another model was attached meanwhile, m_model is set but the epoch
    // differs, and the result is dropped.
    const FlowGuard attachment = m_flows.epochGuard();
    Outcome<QList<LeakRow>> checked = co_await outcomeOf(m_model->checkLeaks());
    if (!attachment.holds() || !m_model)
        co_return CommandAnswer::failure(closingMessage);
    if (!checked.succeeded())
        co_return CommandAnswer::failure(friendly(checked.failure()));
    co_return CommandAnswer::success(leakCheckReport(checked.take()));
}

// Needs only a started model, so it also works while signed out or while an action runs.
QCoro::Task<CommandAnswer> CommandDispatcher::diagnostics(QStringList arguments)
{
    const std::optional<CommandAnswer> stop = co_await obstacle(Need::started);
    if (stop)
        co_return *stop;
    // Another program of the user may send no path at all: refused as not a full path.
    QString path = arguments.value(0);
    // The client runs in another folder than kavri: a relative path would land somewhere unexpected.
    if (!QDir::isAbsolutePath(path))
        co_return CommandAnswer::failure(u"Name the diagnostics file by its full path."_s);
    // For an existing folder the file name is made from the model's clock; any other path is taken
    // as the file itself.
    if (QFileInfo(path).isDir())
        path = QDir(path).filePath(diagnosticsFileName(QDateTime::fromMSecsSinceEpoch(m_model->nowMs())));
    // Every argument named before the await: GCC 12 may end a statement's temporary too early.
    const QPointer<VpnModel> model = m_model;
    DiagnosticsOptions options;
    const DiagnosticsOutcome outcome = co_await saveDiagnostics(model, path, std::move(options));
    // Only locals are read after the await, so no guard is needed here.
    if (!outcome.saved)
        co_return CommandAnswer::failure(outcome.message);
    // Returns the final path, since the caller may have named only a folder.
    co_return CommandAnswer::success({{u"file"_s, path}, {u"message"_s, outcome.message}});
}

// Asks nothing of the model, so the window can be shown before one is attached.
QCoro::Task<CommandAnswer> CommandDispatcher::show(QStringList)
{
    m_showWindow();
    co_return CommandAnswer::success();
}

} // namespace kavri
