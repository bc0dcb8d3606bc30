#pragma once

#include "command/command_protocol.h"
#include "command/command_verbs.h"
#include "core/async/flow_guard.h"
#include "vpn_model/vpn_model.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kavri {

// The running client's end of `kavri`: it reads one request line, runs its verb on the session
// model as the window's buttons would, waits for the outcome the window would show, and answers
// with the model's own message when the verb did not reach it. Until the shell attaches its
// model, and once it detached it, the verbs wait or fail.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    using ShowWindow = std::function<void()>;

    explicit CommandDispatcher(ShowWindow showWindow, QObject *parent = nullptr);
    // Verbs still waiting fail: Kavri VPN is closing.
    ~CommandDispatcher() override;

    // The shell's model, once it exists; it must outlive the attachment. A verb begun on one model
    // does not go on with another: attaching again fails the verbs waiting on the last one. Once
    // detached, every verb fails.
    void attach(VpnModel &model);
    void detach();

    // One request line (with its "\n") in, one answer line out.
    QCoro::Task<QByteArray> answerLine(QByteArray line);
    QCoro::Task<CommandAnswer> run(CommandRequest request);

    // The names of the verbs this end runs, in the verb table's order; every verb of `kavri` has one.
    static QStringList handledVerbs();

Q_SIGNALS:
    // After every change of the model, and when the model comes or goes.
    void modelChanged();

private:
    using Handler = QCoro::Task<CommandAnswer> (CommandDispatcher::*)(QStringList arguments);
    // The handler of the verb, or none.
    static Handler handlerOf(CommandVerb::Id verb);

    QCoro::Task<CommandAnswer> status(QStringList arguments);
    QCoro::Task<CommandAnswer> locations(QStringList arguments);
    QCoro::Task<CommandAnswer> connectTo(QStringList arguments);
    QCoro::Task<CommandAnswer> disconnect(QStringList arguments);
    QCoro::Task<CommandAnswer> switchTo(QStringList arguments);
    QCoro::Task<CommandAnswer> killSwitch(QStringList arguments);
    QCoro::Task<CommandAnswer> check(QStringList arguments);
    QCoro::Task<CommandAnswer> diagnostics(QStringList arguments);
    QCoro::Task<CommandAnswer> show(QStringList arguments);

    // Resumes once the model has started and, when `idle`, no action runs; false when the model
    // went away (or this dispatcher did).
    QCoro::Task<bool> untilModel(bool idle);
    // What a verb needs before it can go on: a started model, one with no action running, or
    // that and a signed-in session.
    enum class Need { started, idle, session };
    // Waits for it; the answer that ends the verb when it cannot be had, or none.
    QCoro::Task<std::optional<CommandAnswer>> obstacle(Need need);
    // Runs `start` (one of the model's actions) and waits for its end; the closing answer when the
    // model went away meanwhile, or none.
    QCoro::Task<std::optional<CommandAnswer>> act(std::function<void(VpnModel &)> start);
    CommandAnswer failureOr(const QString &fallback) const;
    CommandAnswer statusAnswer() const;

    ShowWindow m_showWindow;
    QPointer<VpnModel> m_model;
    QMetaObject::Connection m_modelConnection;
    // One epoch per attachment; closed once the model went: Kavri VPN is closing.
    FlowScope m_flows;
};

} // namespace kavri
