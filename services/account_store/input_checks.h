#pragma once

#include <QString>

#include <optional>

namespace kavri::store {

// Checks of values that come from outside (the account service's records, the client's input)
// before any of them reaches a file. Each throws a StoreFailure naming `what` when it fails.

// A dotted IPv4 address: four decimal numbers 0..255 without signs or leading zeros.
bool isIpv4(const QString &text);
// a.b.c.d/n with n in [minPrefix, 32]; `networkOnly` also refuses host bits.
void checkIpv4Cidr(const QString &text, const QString &what, int minPrefix = 0, bool networkOnly = false);
// An IPv4 or IPv6 subnet as WireGuard's AllowedIPs takes it.
void checkCidr(const QString &text, const QString &what);
// a.b.c.d:port
void checkIpv4Endpoint(const QString &text, const QString &what);
// Standard base64 of exactly 32 bytes, as WireGuard writes its keys.
void checkWireGuardKey(const QString &text, const QString &what);
// An account id as the service hands it out.
void checkAccountId(const QString &text);
// A cookie value: visible ASCII without separators.
void checkSessionToken(const QString &text);
// Standard base64 text (the encoded application selection).
void checkBase64(const QString &text, const QString &what);
// An absolute path of an executable, on one line.
void checkExecutablePath(const QString &text, const QString &what);
// The bypass networks as the client stores them: IPv4 subnets joined by ",", or empty.
void checkBypassNetworks(const QString &text);

} // namespace kavri::store
