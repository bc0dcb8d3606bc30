/*
 * Makes X25519 key pairs with OpenSSL and restores them from a base64 private key. Both ways end
 * in pairOf, which reads the two raw halves out of the OpenSSL key, so a restored public key is
 * computed from the private one and cannot disagree with it. Failures are thrown as a StoreFailure
 * with the Keys exit code.
 */
#include "device_key.h"

#include "store_failure.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
constexpr size_t keyLength = 32;

StoreFailure keyFailure(const QString &what)
{
    return {ExitCode::Keys, what};
}

DeviceKey pairOf(const EVP_PKEY *key)
{
    QByteArray privateBytes(keyLength, Qt::Uninitialized);
    QByteArray publicBytes(keyLength, Qt::Uninitialized);
    // OpenSSL reads these as the buffer sizes and overwrites them with the bytes written, hence
    // the comparison afterwards.
    size_t privateLength = keyLength;
    size_t publicLength = keyLength;
    const bool ok = EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char *>(privateBytes.data()),
                                                 &privateLength) == 1 &&
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicBytes.data()), &publicLength) == 1 &&
        privateLength == keyLength && publicLength == keyLength;
    if (!ok)
        throw keyFailure(u"Could not read the device key."_s);
    DeviceKey pair{QString::fromLatin1(privateBytes.toBase64()), QString::fromLatin1(publicBytes.toBase64())};
    // Clears the raw copy; the base64 text in the returned pair still holds the key.
    privateBytes.fill('\0');
    return pair;
}

} // namespace

DeviceKey DeviceKey::generate()
{
    EVP_PKEY *raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    if (!raw)
        throw keyFailure(u"Could not make a device key."_s);
    // Owned from here on, so the key is freed even when pairOf throws.
    const PKey key(raw, &EVP_PKEY_free);
    return pairOf(key.get());
}

DeviceKey DeviceKey::fromPrivate(const QString &privateKey)
{
    auto decoded = QByteArray::fromBase64Encoding(privateKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != qsizetype(keyLength))
        throw keyFailure(u"The stored device key is damaged."_s);
    const PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                                keyLength),
                   &EVP_PKEY_free);
    // OpenSSL has its own copy by now, and clearing before the test covers the failure path too.
    decoded.decoded.fill('\0');
    if (!key)
        throw keyFailure(u"The stored device key is damaged."_s);
    return pairOf(key.get());
}

} // namespace kavri::store
