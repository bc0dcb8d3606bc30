/*
 * Translates the app's "update" map into what the tray shows: picture, tooltip, menu state and an
 * optional notification. readTrayUpdate drives it, reading keys through textField and flagField,
 * which turn a missing or mistyped value into a default, and choosing picture and text through the
 * state table. Texts from the app are cut to their limits on the way.
 */
#include "tray_presentation.h"

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString tooltipPrefix = u"Kavri VPN - "_s;

struct StateRow
{
    QStringView state;
    QStringView text;
    TrayIconKind icon;
};

constexpr StateRow stateRows[] = {
    {u"active", u"VPN active", TrayIconKind::active},
    {u"killSwitchBlocking", u"Kill switch is blocking internet access", TrayIconKind::attention},
    {u"offline", u"No internet access", TrayIconKind::attention},
    {u"unverified", u"Protection unverified", TrayIconKind::attention},
    {u"connecting", u"Checking VPN connection", TrayIconKind::attention},
};

constexpr StateRow otherState{u"", u"VPN inactive", TrayIconKind::inactive};

const StateRow &rowFor(const QString &state)
{
    for (const StateRow &row : stateRows) {
        if (row.state == state)
            return row;
    }
    // Unknown names end here, and so does a missing "state" key, which textField reads as empty.
    return otherState;
}

} // namespace

TrayPresentation placeholderPresentation()
{
    return {TrayIconKind::inactive, tooltipPrefix + u"Checking status"_s};
}

TrayPresentation presentationFor(const QString &state, bool killSwitch)
{
    const StateRow &row = rowFor(state);
    QString tooltip = tooltipPrefix + row.text.toString();
    // Blocking already says the kill switch is on.
    if (killSwitch && state != u"killSwitchBlocking")
        tooltip += u" | Kill switch on"_s;
    return {row.icon, tooltip};
}

QString textField(const ChannelValue &map, QStringView key)
{
    const ChannelValue *value = map.lookup(key);
    const QString *text = value ? value->asString() : nullptr;
    return text ? *text : QString();
}

bool flagField(const ChannelValue &map, QStringView key)
{
    const ChannelValue *value = map.lookup(key);
    const bool *flag = value ? value->asBool() : nullptr;
    return flag && *flag;
}

QString cutToCodeUnits(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // With a limit of 63, a high surrogate at index 62 has its other half at index 63, beyond the
    // cut, so 62 units are kept.
    qsizetype end = limit;
    // Half a character would show as a broken glyph.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

std::optional<TrayUpdate> readTrayUpdate(const ChannelValue &argument)
{
    // Without this check a non-map argument would read as defaults and reset the icon to "VPN
    // inactive".
    if (!argument.asMap())
        return std::nullopt;
    const QString state = textField(argument, u"state");
    TrayUpdate update{presentationFor(state, flagField(argument, u"killSwitch")), std::nullopt, {}};
    const QString action = textField(argument, u"action");
    if (action == u"connect" || action == u"disconnect") {
        // Location and enabled flag are read only along with a valid action; otherwise the menu
        // state stays at its defaults and trayMenuEntries leaves the first entries out.
        update.menu = {action == u"connect" ? TrayMenuCommand::connect : TrayMenuCommand::disconnect,
                       flagField(argument, u"actionEnabled"),
                       cutToCodeUnits(textField(argument, u"location"), menuLocationLimit)};
    }
    const QString title = textField(argument, u"title");
    const QString message = textField(argument, u"message");
    if (!title.isEmpty() && !message.isEmpty()) {
        update.notification = TrayNotification{cutToCodeUnits(title, notificationTitleLimit),
                                               cutToCodeUnits(message, notificationMessageLimit), state != u"active",
                                               flagField(argument, u"settings")};
    }
    return update;
}

} // namespace kavri
