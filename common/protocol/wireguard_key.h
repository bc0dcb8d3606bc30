#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace kavri {

// The 32 bytes of a WireGuard key written as WireGuard writes it: standard base64, exactly 44
// characters with its "=" fill, nothing before or after.
std::optional<QByteArray> parseWireGuardKey(QStringView text);
bool isWireGuardKey(QStringView text);

} // namespace kavri
