/*
 * Maps an action name to one operation on the JSON store file and returns its answer as an object.
 * The object keeps only the environment and the folder, so each action reads the store afresh.
 * Input that will be stored is checked before StoreFile::update runs, so a refused value leaves
 * the file untouched. Prepare joins a stored private key with an assignment and writes the profile
 * into a folder beside the store file.
 */
#include "store_actions.h"

#include "device_key.h"
#include "input_checks.h"
#include "installed_apps.h"
#include "store_failure.h"
#include "wireguard_profile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>

#include <sys/stat.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

// These names are the file's format: after a rename, values already saved would look absent. The
// device keys are an object from account id to private key; the other members are plain text.
const QString sessionMember = u"session"_s;
const QString keysMember = u"device_keys"_s;
const QString bypassMember = u"bypass_networks"_s;
const QString applicationsMember = u"applications"_s;

QJsonObject publicKeyAnswer(const DeviceKey &key)
{
    return {{u"public_key"_s, key.publicKey}};
}

} // namespace

// The folder is worked out from m_environment, not from the parameter, which has been moved from
// by then. This relies on m_environment being declared before m_file.
StoreActions::StoreActions(QProcessEnvironment environment)
    : m_environment(std::move(environment)), m_file(StoreFile::folderFor(m_environment))
{}

QJsonObject StoreActions::run(const QString &action, const QString &input) const
{
    using Action = std::function<QJsonObject(const StoreActions &, const QString &)>;
    // Built once per process. The lambdas capture nothing and get the object as an argument, so
    // the table does not hold on to the first caller.
    static const QHash<QString, Action> actions{
        {u"Load"_s, [](const StoreActions &s, const QString &) { return s.load(); }},
        {u"Save"_s, [](const StoreActions &s, const QString &in) { return s.save(in); }},
        {u"Clear"_s, [](const StoreActions &s, const QString &) { return s.clear(); }},
        {u"PublicKey"_s, [](const StoreActions &s, const QString &in) { return s.publicKey(in); }},
        {u"NewKey"_s, [](const StoreActions &s, const QString &in) { return s.newKey(in); }},
        {u"Prepare"_s, [](const StoreActions &s, const QString &in) { return s.prepare(in); }},
        {u"LoadBypass"_s,
         [](const StoreActions &s, const QString &) { return s.loadMember(bypassMember, u"networks"_s); }},
        {u"SaveBypass"_s,
         [](const StoreActions &s, const QString &in) {
             // Called only to refuse bad input: the result is dropped and the text is stored as it
             // came.
             checkBypassNetworks(in);
             return s.saveMember(bypassMember, in);
         }},
        {u"LoadApplications"_s,
         [](const StoreActions &s, const QString &) { return s.loadMember(applicationsMember, u"selection"_s); }},
        {u"SaveApplications"_s,
         [](const StoreActions &s, const QString &in) {
             checkBase64(in, u"The application selection"_s);
             return s.saveMember(applicationsMember, in);
         }},
        {u"ListInstalledApps"_s, [](const StoreActions &s, const QString &) { return s.listInstalledApps(); }},
    };
    const auto found = actions.constFind(action);
    if (found == actions.constEnd())
        throw StoreFailure(ExitCode::Usage, u"Unknown action."_s);
    return (*found)(*this, input);
}

// Without a stored session the token is still there, as empty text, whereas loadMember leaves its
// member out.
QJsonObject StoreActions::load() const
{
    return {{u"token"_s, m_file.read().value(sessionMember).toString()}};
}

QJsonObject StoreActions::save(const QString &token) const
{
    checkSessionToken(token);
    m_file.update([&](QJsonObject &contents) { contents.insert(sessionMember, token); });
    return {};
}

QJsonObject StoreActions::clear() const
{
    // Only the session goes. The device keys stay, so an account that signs in again keeps its
    // public key.
    m_file.update([](QJsonObject &contents) { contents.remove(sessionMember); });
    return {};
}

QJsonObject StoreActions::publicKey(const QString &accountId) const
{
    checkAccountId(accountId);
    // A look without the lock first, so that an account with a key is answered without rewriting
    // the file.
    const QJsonValue stored = m_file.read().value(keysMember).toObject().value(accountId);
    if (stored.isString())
        return publicKeyAnswer(DeviceKey::fromPrivate(stored.toString()));
    // The first key of an account is made on first use.
    DeviceKey key;
    // Looks again under the lock, because another helper may have made the key since the first
    // read. If two start at once for a new account, the second finds the first one's key and
    // answers with it instead of replacing it.
    m_file.update([&](QJsonObject &contents) {
        QJsonObject keys = contents.value(keysMember).toObject();
        const QJsonValue existing = keys.value(accountId);
        key = existing.isString() ? DeviceKey::fromPrivate(existing.toString()) : DeviceKey::generate();
        keys.insert(accountId, key.privateKey);
        // toObject() gave a copy, so the edited keys must be put back.
        contents.insert(keysMember, keys);
    });
    return publicKeyAnswer(key);
}

QJsonObject StoreActions::newKey(const QString &accountId) const
{
    checkAccountId(accountId);
    const DeviceKey key = DeviceKey::generate();
    // Replaces the account's key if it has one; the old private key is not kept. Throwing here
    // means the new public key is never answered.
    m_file.update([&](QJsonObject &contents) {
        QJsonObject keys = contents.value(keysMember).toObject();
        keys.insert(accountId, key.privateKey);
        contents.insert(keysMember, keys);
    });
    return publicKeyAnswer(key);
}

QJsonObject StoreActions::prepare(const QString &input) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw badInput(u"The assignment is not a JSON object."_s);
    const QJsonObject assignment = document.object();
    const QString accountId = assignment.value(u"account_id"_s).toString();
    checkAccountId(accountId);
    // No key is made here: PublicKey or NewKey must have run for this account before.
    const QJsonValue stored = m_file.read().value(keysMember).toObject().value(accountId);
    if (!stored.isString())
        throw StoreFailure(ExitCode::Keys, u"This account has no device key yet."_s);
    const DeviceKey key = DeviceKey::fromPrivate(stored.toString());
    // Built and checked before the disk is touched, so a bad assignment leaves the earlier profile
    // in place.
    const WireGuardProfile profile = WireGuardProfile::fromAssignment(assignment, key.privateKey);

    const QString folder = m_file.folder() + u"/profiles"_s;
    if (!QDir().mkpath(folder))
        throw StoreFailure(ExitCode::Storage, u"Could not create the profile folder."_s);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // One fixed name for all accounts: each Prepare replaces the profile before it.
    const QString path = folder + u"/kavri0.conf"_s;
    replaceFileAtomically(path, profile.text());
    return {{u"path"_s, path}};
}

QJsonObject StoreActions::loadMember(const QString &stored, const QString &answered) const
{
    // An empty answer means nothing was saved, while saved empty text comes back as an empty
    // value.
    const QJsonValue value = m_file.read().value(stored);
    if (!value.isString())
        return {};
    return {{answered, value}};
}

QJsonObject StoreActions::saveMember(const QString &stored, const QString &value) const
{
    m_file.update([&](QJsonObject &contents) { contents.insert(stored, value); });
    return {};
}

QJsonObject StoreActions::listInstalledApps() const
{
    return {{u"apps"_s, installedApps(m_environment)}};
}

} // namespace kavri::store
