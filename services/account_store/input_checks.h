#pragma once

#include "protocol/ipv4.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kavri::store {

// Checks of values that come from outside (the account service's records, the client's input)
// before any of them reaches a file. Each one matches the whole value, so nothing before or
// after it (a line end included) gets through, and each throws a StoreFailure naming `what`
// when it fails.

// A dotted IPv4 address: four decimal numbers 0..255 without signs or leading zeros.
quint32 checkIpv4Address(const QString &text, const QString &what);
// a.b.c.d/n with n in [minPrefix, 32]; `networkOnly` also refuses host bits.
Ipv4Network checkIpv4Cidr(const QString &text, const QString &what, int minPrefix = 0, bool networkOnly = false);
// a.b.c.d:port
Ipv4Endpoint checkIpv4Endpoint(const QString &text, const QString &what);
// Standard base64 of exactly 32 bytes, as WireGuard writes its keys; the key's bytes.
QByteArray checkWireGuardKey(const QString &text, const QString &what);
// An account id as the service hands it out.
void checkAccountId(const QString &text);
// A cookie value: visible ASCII without separators.
void checkSessionToken(const QString &text);
// Standard base64 text (the encoded application selection).
void checkBase64(const QString &text, const QString &what);
// A plain absolute path of an executable (no "//", "." or ".." parts), on one line, no longer
// than a profile's BypassApp line takes.
void checkExecutablePath(const QString &text, const QString &what);
// The bypass networks as the client stores them: IPv4 subnets joined by ",", or empty, and no
// more of them than a profile lists.
QList<Ipv4Network> checkBypassNetworks(const QString &text);

} // namespace kavri::store
