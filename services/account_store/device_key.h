#pragma once

#include <QString>

namespace kavri::store {

// An X25519 key pair in the base64 form WireGuard uses.
struct DeviceKey
{
    QString privateKey;
    QString publicKey;

    static DeviceKey generate();
    // The pair of a stored private key; throws StoreFailure when the key is unusable.
    static DeviceKey fromPrivate(const QString &privateKey);
};

} // namespace kavri::store
