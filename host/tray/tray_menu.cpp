#include "tray_menu.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace kavri {

std::vector<TrayMenuEntry> trayMenuEntries()
{
    return {
        {u"Open Kavri VPN"_s, TrayMenuCommand::open}, {{}, std::nullopt}, {u"Exit Kavri VPN"_s, TrayMenuCommand::exit}};
}

void fillTrayMenu(QMenu &menu, const std::function<void(TrayMenuCommand)> &choose)
{
    for (const TrayMenuEntry &entry : trayMenuEntries()) {
        if (!entry.command) {
            menu.addSeparator();
            continue;
        }
        const TrayMenuCommand command = *entry.command;
        QObject::connect(menu.addAction(entry.text), &QAction::triggered, &menu,
                         [choose, command] { choose(command); });
    }
}

} // namespace kavri
