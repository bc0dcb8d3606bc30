/*
 * Converts routing states to names and back by searching one shared table, so the two directions
 * cannot disagree.
 */
#include "tunnel/tunnel_runtime.h"

#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// A new state needs a row here and a larger array size; without a row, both conversions throw for
// it.
constexpr std::array<std::pair<AppRoutingState, QStringView>, 5> routingNames{{
    {AppRoutingState::disabled, u"disabled"},
    {AppRoutingState::unavailable, u"unavailable"},
    {AppRoutingState::ready, u"ready"},
    {AppRoutingState::active, u"active"},
    {AppRoutingState::paused, u"paused"},
}};

} // namespace

QString appRoutingStateName(AppRoutingState state)
{
    for (const auto &[member, name] : routingNames) {
        if (member == state)
            return name.toString();
    }
    throw std::invalid_argument("not an app routing state");
}

AppRoutingState appRoutingStateFromName(const QString &name)
{
    for (const auto &[member, memberName] : routingNames) {
        if (memberName == name)
            return member;
    }
    // The match is exact and case-sensitive: "ready" is found, while "Ready" and an empty name end
    // here.
    throw std::invalid_argument(u"\"%1\" is not an app routing state"_s.arg(name).toStdString());
}

} // namespace kavri
