#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace kavri {

enum class TrayMenuCommand { open, exit };

// One line of the icon's menu; a line without a command is a separator.
struct TrayMenuEntry
{
    QString text;
    std::optional<TrayMenuCommand> command;

    friend bool operator==(const TrayMenuEntry &, const TrayMenuEntry &) = default;
};

// "Open Kavri VPN", a separator, "Exit Kavri VPN".
std::vector<TrayMenuEntry> trayMenuEntries();

// Fills `menu` with the entries; choosing one calls `choose` with its command.
void fillTrayMenu(QMenu &menu, const std::function<void(TrayMenuCommand)> &choose);

} // namespace kavri
