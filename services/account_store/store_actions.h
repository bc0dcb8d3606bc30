#pragma once

#include "store_file.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

namespace kavri::store {

// The helper's actions: each takes the input text and answers one JSON object, or throws a
// StoreFailure.
class StoreActions
{
public:
    explicit StoreActions(QProcessEnvironment environment);

    QJsonObject run(const QString &action, const QString &input) const;

private:
    QJsonObject load() const;
    QJsonObject save(const QString &token) const;
    QJsonObject clear() const;
    QJsonObject publicKey(const QString &accountId) const;
    QJsonObject newKey(const QString &accountId) const;
    QJsonObject prepare(const QString &input) const;
    QJsonObject loadMember(const QString &stored, const QString &answered) const;
    QJsonObject saveMember(const QString &stored, const QString &value) const;
    QJsonObject listInstalledApps() const;

    QProcessEnvironment m_environment;
    StoreFile m_file;
};

} // namespace kavri::store
