#include "wireguard_key.h"

namespace kavri {

std::optional<QByteArray> parseWireGuardKey(QStringView text)
{
    constexpr qsizetype keyBytes = 32;
    constexpr qsizetype keyLength = 44;
    if (text.size() != keyLength)
        return std::nullopt;
    const QByteArray latin1 = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again refuses the spellings that decode to the same bytes (a non-zero tail).
    if (!decoded || decoded.decoded.size() != keyBytes || decoded.decoded.toBase64() != latin1)
        return std::nullopt;
    return decoded.decoded;
}

bool isWireGuardKey(QStringView text)
{
    return parseWireGuardKey(text).has_value();
}

} // namespace kavri
