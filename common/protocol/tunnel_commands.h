#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kavri {

// The tunnel service's command table, in its order. Each command is one run of the service
// with "--request" and the command's name; its answer is one word on standard output.
enum class TunnelCommand {
    Configure,
    Disconnect,
    EndSession,
    KillSwitchStatus,
    SplitStatus,
    AppRoutingStatus,
    EnableKillSwitch,
    DisableKillSwitch,
};

QString tunnelCommandName(TunnelCommand command);
// Exact and case-sensitive; none for a name that is not in the table.
std::optional<TunnelCommand> tunnelCommandFromName(QStringView name);
// Every name of the table, in its order.
QStringList tunnelCommandNames();

// The answers of "KillSwitchStatus", "EnableKillSwitch" and "DisableKillSwitch": "on" or "off".
QString killSwitchAnswer(bool on);
// Only the exact word "on" (after trimming) means on; any other text means off.
bool killSwitchAnswerIsOn(QStringView answer);
// The answer of "SplitStatus": "split" or "full".
QString splitAnswer(bool split);
bool splitAnswerIsSplit(QStringView answer);

// The service's application routing driver; each member's name is the word "AppRoutingStatus"
// answers.
enum class AppRoutingState { disabled, unavailable, ready, active, paused };

QString appRoutingStateName(AppRoutingState state);
// Throws std::invalid_argument for any text that is not exactly one of the five names.
AppRoutingState appRoutingStateFromName(QStringView name);

} // namespace kavri
