#pragma once

#include "channel/messenger.h"
#include "channel/method_channel.h"
#include "tray_bridge/windows_tray.h"

#include <QStringList>

#include <array>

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

    // "state" and, when there is a notice, its title, of every "update" in order, leaving out
    // one that only changed the menu's entries: same state and kill switch, and no notice.
    QStringList updates() const
    {
        QStringList sent;
        const MethodCall *previous = nullptr;
        for (const MethodCall &call : calls) {
            if (call.method != u"update")
                continue;
            const QString *title = call.argument.lookup(u"title")->asString();
            const bool onlyTheMenu = previous && !title && part(call, iconKeys) == part(*previous, iconKeys) &&
                !(part(call, menuKeys) == part(*previous, menuKeys));
            previous = &call;
            if (onlyTheMenu)
                continue;
            QString line = *call.argument.lookup(u"state")->asString();
            if (title)
                line += QStringLiteral(": ") + *title;
            sent.append(line);
        }
        return sent;
    }

    MethodChannel &channel() { return m_channel; }

    std::vector<MethodCall> calls;
    MethodReply internetReply = MethodReply::success(true);

private:
    static constexpr std::array<QStringView, 2> iconKeys{u"state", u"killSwitch"};
    static constexpr std::array<QStringView, 3> menuKeys{u"action", u"actionEnabled", u"location"};

    // The values of an update's argument under `keys`.
    template<std::size_t N>
    static ChannelList part(const MethodCall &call, const std::array<QStringView, N> &keys)
    {
        ChannelList values;
        for (const QStringView key : keys) {
            const ChannelValue *value = call.argument.lookup(key);
            values.push_back(value ? *value : ChannelValue());
        }
        return values;
    }

    MethodChannel m_channel;
};

} // namespace kavri::test
