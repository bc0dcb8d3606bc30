/*
 * Turns each storage action into a typed call: the action name and input go to
 * `AccountClient::store`, and the one member the caller needs is picked from the JSON answer. The
 * saving and clearing calls drop the answer, yet still fail when `store` does. `requiredString`
 * and `optionalString` do the member checks for the calls that read text.
 */
#include "account/account_storage.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kavri {

// A missing key reads as undefined, which is not a string, so it fails like null or a number does.
// An empty string is accepted.
QString requiredString(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (!value.isString())
        throw TypeError(u"The member \"%1\" is not a string."_s.arg(key));
    return value.toString();
}

// Absent or null gives nullopt, "" gives an engaged empty string, and 5 throws through
// `requiredString`.
std::optional<QString> optionalString(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return requiredString(record, key);
}

namespace storage {

QCoro::Task<QString> loadToken(AccountClient *client)
{
    co_return requiredString(co_await client->store(u"Load"_s), u"token"_s);
}

QCoro::Task<> saveToken(AccountClient *client, QString token)
{
    co_await client->store(u"Save"_s, token);
}

QCoro::Task<> clear(AccountClient *client)
{
    co_await client->store(u"Clear"_s);
}

QCoro::Task<QString> publicKey(AccountClient *client, QString accountId)
{
    co_return requiredString(co_await client->store(u"PublicKey"_s, accountId), u"public_key"_s);
}

QCoro::Task<QString> newKey(AccountClient *client, QString accountId)
{
    co_return requiredString(co_await client->store(u"NewKey"_s, accountId), u"public_key"_s);
}

QCoro::Task<QString> prepare(AccountClient *client, QJsonObject profileInput)
{
    // The helper receives the whole record as one compact JSON text.
    const QString input = QString::fromUtf8(QJsonDocument(profileInput).toJson(QJsonDocument::Compact));
    co_return requiredString(co_await client->store(u"Prepare"_s, input), u"path"_s);
}

QCoro::Task<std::optional<QString>> loadBypass(AccountClient *client)
{
    co_return optionalString(co_await client->store(u"LoadBypass"_s), u"networks"_s);
}

QCoro::Task<> saveBypass(AccountClient *client, QString networks)
{
    co_await client->store(u"SaveBypass"_s, networks);
}

QCoro::Task<std::optional<QString>> loadApplications(AccountClient *client)
{
    co_return optionalString(co_await client->store(u"LoadApplications"_s), u"selection"_s);
}

QCoro::Task<> saveApplications(AccountClient *client, QString selection)
{
    co_await client->store(u"SaveApplications"_s, selection);
}

QCoro::Task<QJsonArray> listInstalledApps(AccountClient *client)
{
    const QJsonValue apps = (co_await client->store(u"ListInstalledApps"_s)).value(u"apps"_s);
    if (!apps.isArray())
        throw TypeError(u"The member \"apps\" is not a list."_s);
    // Called only for their TypeError; the strings are dropped. An entry that is not an object
    // converts to an empty one and so fails on "name". One bad entry refuses the whole list, while
    // an empty list passes.
    for (const QJsonValue &app : apps.toArray()) {
        requiredString(app.toObject(), u"name"_s);
        requiredString(app.toObject(), u"path"_s);
    }
    co_return apps.toArray();
}

} // namespace storage

} // namespace kavri
