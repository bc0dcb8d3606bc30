#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace kavri {

enum class TrayMenuCommand { open, exit, connect, disconnect };

// One line of the icon's menu; a line without text or command is a separator, one with text and
// no command only informs.
struct TrayMenuEntry
{
    QString text;
    std::optional<TrayMenuCommand> command;
    bool enabled = true;

    friend bool operator==(const TrayMenuEntry &, const TrayMenuEntry &) = default;
};

// What the app's "update" says about the menu's first entries.
struct TrayMenuState
{
    // connect or disconnect; none until the app said.
    std::optional<TrayMenuCommand> action;
    bool actionEnabled = false;
    QString location;

    friend bool operator==(const TrayMenuState &, const TrayMenuState &) = default;
};

// "Connect" or "Disconnect" and the location (informative) with a separator below them once the
// app has said which applies; then "Open Kavri VPN", a separator, "Exit Kavri VPN".
std::vector<TrayMenuEntry> trayMenuEntries(const TrayMenuState &state = {});

// Fills `menu` with the entries, in place of what it held; choosing one calls `choose` with its command.
void fillTrayMenu(QMenu &menu, const std::vector<TrayMenuEntry> &entries,
                  const std::function<void(TrayMenuCommand)> &choose);

} // namespace kavri
