#pragma once

#include "channel/messenger.h"
#include "channel/method_codec.h"
#include "model_harness.h"
#include "tray_bridge/windows_tray.h"
#include "ui/kavri_vpn_app.h"
#include "ui/sign_in_start.h"
#include "ui/vpn_shell.h"

#include <QQmlEngine>
#include <QStringList>

#include <memory>

namespace kavri::test {

// A shell on the virtual clock whose model runs against scripted services, with the host's end of
// the tray channel answering every call and remembering the method names.
struct ShellFixture
{
    ShellFixture()
    {
        messenger.host().setHandler(WindowsTray::channelName, [this](QByteArray bytes) {
            hostCalls << decodeMethodCall(bytes).method;
            return encodeReply(MethodReply::success());
        });
        shell = std::make_unique<VpnShell>(app, harness.clock, messenger.app(),
                                           [this](Clock &) { return std::move(harness.model); });
    }
    ~ShellFixture()
    {
        shell.reset();
        harness.settle();
    }

    void start()
    {
        shell->start();
        harness.runUntil([this] { return !model().loading(); }, "start-up");
    }
    VpnModel &model() { return *shell->model(); }
    VpnModelState &state() { return VpnModelTestAccess::state(model()); }
    // Sets up a state by hand and lets everyone see it.
    void change(const std::function<void(VpnModelState &)> &edit)
    {
        edit(state());
        model().notifyListeners();
        harness.settle();
    }

    ModelHarness harness;
    Messenger messenger;
    QQmlEngine engine;
    KavriVpnApp app{std::nullopt, std::make_unique<SignInStart>(std::nullopt, QString()), harness.clock, engine};
    QStringList hostCalls;
    std::unique_ptr<VpnShell> shell;
};

} // namespace kavri::test
