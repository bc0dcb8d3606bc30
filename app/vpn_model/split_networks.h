#pragma once

#include <QString>
#include <QStringList>

namespace kavri {

// Validates and normalises the IPv4 bypass list the user typed: at most eight entries, each an
// address or a network address with its prefix length, none covering the VPN's own DNS servers or
// tunnel subnet; duplicates dropped, order kept. Throws FormatError with the user's text.
QStringList parseBypassNetworks(const QString &text);

} // namespace kavri
