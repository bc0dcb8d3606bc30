#pragma once

#include "channel/messenger.h"
#include "channel/method_channel.h"
#include "tray_bridge/windows_tray.h"

#include <QStringList>

#include <vector>

namespace kavri::test {

// The host's end of the channel, recording what reaches it.
class FakeHost
{
public:
    explicit FakeHost(Messenger &messenger) : m_channel(messenger.host(), WindowsTray::channelName)
    {
        m_channel.setHandler([this](const MethodCall &call) {
            calls.push_back(call);
            return call.method == u"internet" ? internetReply : MethodReply::success();
        });
    }

    QStringList methods() const
    {
        QStringList names;
        for (const MethodCall &call : calls)
            names.append(call.method);
        return names;
    }

    // "state" and, when there is a notice, its title, of every "update" in order.
    QStringList updates() const
    {
        QStringList sent;
        for (const MethodCall &call : calls) {
            if (call.method != u"update")
                continue;
            QString line = *call.argument.lookup(u"state")->asString();
            if (const QString *title = call.argument.lookup(u"title")->asString())
                line += QStringLiteral(": ") + *title;
            sent.append(line);
        }
        return sent;
    }

    MethodChannel &channel() { return m_channel; }

    std::vector<MethodCall> calls;
    MethodReply internetReply = MethodReply::success(true);

private:
    MethodChannel m_channel;
};

} // namespace kavri::test
