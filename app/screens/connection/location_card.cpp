/*
 * Decides whether the location card offers a list or a fixed name, and which line stands below it.
 * The list needs more than one gateway and the consent of choosingAllowed. The line is chosen
 * independently, so a verified exit can appear with either form.
 */
#include "screens/connection/location_card.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

QString entryText(const VpnGateway &gateway)
{
    return gateway.selectable() ? gateway.name : gateway.name + u" (unavailable)"_s;
}

QString currentLocation(const VpnModelState &state)
{
    const QString region = state.targetRegion();
    const VpnGateway *gateway = state.gateway(region);
    // A region without a matching gateway is shown by its bare id.
    return gateway ? entryText(*gateway) : region;
}

} // namespace

QVariantList LocationCard::entryList() const
{
    QVariantList list;
    for (const Entry &entry : entries)
        list.append(QVariantMap{{u"text"_s, entry.text}, {u"selectable"_s, entry.selectable}});
    return list;
}

bool LocationCard::choosingAllowed(const VpnModelState &state, qint64 now)
{
    // Only a kill switch known to be on forbids choosing here; an unknown one does not.
    return !state.busy && (state.canSwitchLocation(now) || (!state.canDisconnect() && state.killSwitch != true));
}

LocationCard LocationCard::of(const VpnModelState &state, qint64 now)
{
    LocationCard card;
    const bool severalGateways = state.gateways.size() > 1;
    card.showList = severalGateways && choosingAllowed(state, now);
    if (card.showList) {
        const QString region = state.targetRegion();
        for (const VpnGateway &gateway : state.gateways) {
            // The size before appending is the index this entry gets: 2 for the third gateway. The
            // test for a negative index keeps the first match if an id occurs twice.
            if (gateway.id == region && card.chosenIndex < 0)
                card.chosenIndex = int(card.entries.size());
            card.entries.append({gateway.id, entryText(gateway), gateway.selectable()});
        }
    } else {
        card.currentName = currentLocation(state);
    }
    if (const auto address = state.verifiedExit(now)) {
        card.line = u"Verified IPv4 exit \u00b7 "_s + *address;
        card.lineCopyable = true;
    } else if (severalGateways && state.canDisconnect()) {
        card.line = u"Disconnect to change location."_s;
    } else if (severalGateways && state.killSwitch == true) {
        card.line = u"Turn off the kill switch to change location."_s;
    }
    return card;
}

} // namespace kavri
