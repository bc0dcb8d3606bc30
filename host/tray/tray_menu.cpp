/*
 * Turns the menu state into a plain list of entries, which can be compared without a widget, and
 * then rebuilds a QMenu from such a list.
 */
#include "tray_menu.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace kavri {

std::vector<TrayMenuEntry> trayMenuEntries(const TrayMenuState &state)
{
    std::vector<TrayMenuEntry> entries;
    if (state.action) {
        const bool connect = *state.action == TrayMenuCommand::connect;
        entries.push_back({connect ? u"Connect"_s : u"Disconnect"_s, state.action, state.actionEnabled});
        if (!state.location.isEmpty())
            entries.push_back({u"Location: "_s + state.location, std::nullopt, false});
        // An entry with neither text nor command is what fillTrayMenu draws as a separator.
        entries.push_back({});
    }
    entries.push_back({u"Open Kavri VPN"_s, TrayMenuCommand::open});
    entries.push_back({});
    entries.push_back({u"Exit Kavri VPN"_s, TrayMenuCommand::exit});
    return entries;
}

void fillTrayMenu(QMenu &menu, const std::vector<TrayMenuEntry> &entries,
                  const std::function<void(TrayMenuCommand)> &choose)
{
    menu.clear();
    for (const TrayMenuEntry &entry : entries) {
        if (entry.text.isEmpty() && !entry.command) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.text);
        action->setEnabled(entry.enabled);
        // `choose` and the command are captured by value because a click comes long after this
        // call returned; with the menu as context, the connection ends when the menu is destroyed.
        if (const std::optional<TrayMenuCommand> command = entry.command)
            QObject::connect(action, &QAction::triggered, &menu, [choose, command] { choose(*command); });
    }
}

} // namespace kavri
