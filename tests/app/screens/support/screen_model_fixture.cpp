/*
 * Supplies the model that screen tests run on, with an account client that records calls in place
 * of real storage. Both kinds of call are logged first, then fail if scripted to, and otherwise
 * return the scripted answer. makeScreenModel() joins client, still tunnel and clock, then sets
 * the state directly so no loading has to run.
 */
#include "screen_model_fixture.h"

#include "core/errors.h"

namespace kavri::test {

using namespace Qt::StringLiterals;

RecordingAccountClient::RecordingAccountClient(std::optional<QString> serviceOrigin)
    : AccountClient(PlatformContext::current(), serviceOrigin.value_or(QString())), m_forward(serviceOrigin.has_value())
{}

QCoro::Task<QJsonObject> RecordingAccountClient::request(QString path, std::optional<QJsonObject> body,
                                                         std::optional<QString> method)
{
    // An explicit method wins; otherwise a body means POST and none means GET. This text is also
    // the key for failing and answers.
    const QString what = method.value_or(body ? u"POST"_s : u"GET"_s) + u" "_s + path;
    calls.append({what, {}});
    if (failing.contains(what))
        throw AccountError(u"Request failed."_s, 500);
    if (m_forward)
        co_return co_await AccountClient::request(std::move(path), std::move(body), std::move(method));
    // An unscripted request gets an empty object, not an error.
    co_return answers.value(what);
}

QCoro::Task<QJsonObject> RecordingAccountClient::store(QString action, QString input)
{
    calls.append({action, input});
    if (failing.contains(action))
        throw FormatError(u"The storage helper failed."_s);
    co_return answers.value(action);
}

bool RecordingAccountClient::called(const QString &what) const
{
    return std::any_of(calls.begin(), calls.end(), [&](const Call &call) { return call.what == what; });
}

std::unique_ptr<VpnModel> makeScreenModel(Clock &clock, RecordingAccountClient *&account,
                                          std::optional<QString> serviceOrigin)
{
    auto client = std::make_unique<RecordingAccountClient>(std::move(serviceOrigin));
    // Taken before the client is moved into the model; the pointer is valid only while that client
    // lives.
    account = client.get();
    client->answers[u"Load"_s] = QJsonObject{{u"token"_s, QString()}}; // signed out
    auto model = std::make_unique<VpnModel>(clock, std::move(client), std::make_unique<StillTunnel>());
    VpnModelState &s = VpnModelTestAccess::state(*model);
    s.loading = false;
    s.killSwitch = false;
    s.splitProtection = false;
    s.appRouting = AppRoutingState::ready;
    return model;
}

ScreenModelFixture::ScreenModelFixture() : m_model(makeScreenModel(m_clock, m_account)) {}

} // namespace kavri::test
