#pragma once

#include "account/account_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kavri {

// The protected storage actions with their answers read as the flows need them. A member read
// as a string that is missing or of another type fails with a TypeError, except the bypass
// selections, whose absence (or null) means none. Each takes the client by pointer: it must
// outlive the call, as the model's own client does.
namespace storage {

QCoro::Task<QString> loadToken(AccountClient *client);
QCoro::Task<> saveToken(AccountClient *client, QString token);
QCoro::Task<> clear(AccountClient *client);
QCoro::Task<QString> publicKey(AccountClient *client, QString accountId);
QCoro::Task<QString> newKey(AccountClient *client, QString accountId);
// The assignment record with "account_id", "bypass_networks" and, for app bypass,
// "bypass_apps" added; answers the profile's path.
QCoro::Task<QString> prepare(AccountClient *client, QJsonObject profileInput);
QCoro::Task<std::optional<QString>> loadBypass(AccountClient *client);
QCoro::Task<> saveBypass(AccountClient *client, QString networks);
QCoro::Task<std::optional<QString>> loadApplications(AccountClient *client);
QCoro::Task<> saveApplications(AccountClient *client, QString selection);
// Objects with "name" and "path", as the helper lists them.
QCoro::Task<QJsonArray> listInstalledApps(AccountClient *client);

} // namespace storage

// A member that must be a string; TypeError otherwise.
QString requiredString(const QJsonObject &record, const QString &key);
// A member that may be absent or null, else must be a string; TypeError otherwise.
std::optional<QString> optionalString(const QJsonObject &record, const QString &key);

} // namespace kavri
