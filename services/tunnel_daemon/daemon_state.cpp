/*
 * Keeps the daemon's state as JSON in its folder, next to the nftables rules for the next boot,
 * which are derived from that state. save() replaces the state file first and then the boot rules
 * if their text changed; load() reads only the state file. Both files are replaced atomically, so
 * a crash leaves the old or the new content, not a mix.
 */
#include "daemon_state.h"

#include "firewall_ruleset.h"

#include <files/atomic_file_writer.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

#include <sys/stat.h>

namespace kavri::tunneld {

namespace {

QString stateFile(const QString &folder)
{
    return folder + QStringLiteral("/state.json");
}

} // namespace

StateStore::StateStore(QString folder) : m_folder(std::move(folder)) {}

DaemonState StateStore::load() const
{
    QFile file(stateFile(m_folder));
    // No file means nothing was ever saved, so the defaults apply with the kill switch off. A file
    // that exists but cannot be used gets the stricter state below.
    if (!file.exists())
        return {};
    DaemonState unreadable;
    unreadable.killSwitch = true;
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * maxProfileBytes)
        return unreadable;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return unreadable;
    const QJsonObject object = document.object();
    DaemonState state;
    // A missing or non-boolean value counts as on, in line with the treatment of an unreadable
    // file.
    state.killSwitch = object.value(u"killSwitch").toBool(true);
    state.stoppedByUser = object.value(u"stoppedByUser").toBool();
    state.profileOwner = uid_t(object.value(u"profileOwner").toInteger(0));
    const QString profile = object.value(u"profile").toString();
    if (!profile.isEmpty()) {
        try {
            state.profile = parseProfile(QByteArray::fromBase64(profile.toLatin1()));
        } catch (const ProfileError &) {
            return unreadable;
        }
    }
    // A wanted tunnel without a profile would have no endpoint or address, so the flag is dropped
    // when no profile was stored.
    state.tunnelWanted = state.profile && object.value(u"tunnelWanted").toBool();
    return state;
}

// If the boot rules cannot be written, this throws although the state file has already been
// replaced.
void StateStore::save(const DaemonState &state) const
{
    makeFolder();
    QJsonObject object{
        {QStringLiteral("killSwitch"), state.killSwitch},
        {QStringLiteral("tunnelWanted"), state.tunnelWanted},
        {QStringLiteral("stoppedByUser"), state.stoppedByUser},
        {QStringLiteral("profileOwner"), qint64(state.profileOwner)},
    };
    if (state.profile)
        object.insert(u"profile", QString::fromLatin1(profileText(*state.profile).toBase64()));
    // Owner-only from its creation: it holds the key.
    if (!files::replaceFileAtomically(stateFile(m_folder), QJsonDocument(object).toJson(QJsonDocument::Compact), 0600))
        throw std::runtime_error("the state file cannot be written");
    // Most changes (a location switch, a reconfiguration) leave the next boot's rules as they were.
    const QByteArray rules = firewallRuleset(bootPolicy(state));
    if (rules != m_writtenBootRules)
        writeBootRules(rules);
}

void StateStore::saveBootRules(const DaemonState &state) const
{
    writeBootRules(firewallRuleset(bootPolicy(state)));
}

void StateStore::writeBootRules(const QByteArray &rules) const
{
    makeFolder();
    // Forgotten before the write, so that after a failure the next save() sees a difference and
    // tries again, even when the rules are the same.
    m_writtenBootRules.clear();
    if (!files::replaceFileAtomically(bootRulesPath(), rules, 0600))
        throw std::runtime_error("the rules for the next boot cannot be written");
    m_writtenBootRules = rules;
}

void StateStore::makeFolder() const
{
    // The mode is set on each call, so a folder that already existed with wider permissions is
    // narrowed as well.
    if (!QDir().mkpath(m_folder) || ::chmod(QFile::encodeName(m_folder).constData(), 0700) != 0)
        throw std::runtime_error("the state folder cannot be made");
}

QString StateStore::bootRulesPath() const
{
    return m_folder + QStringLiteral("/boot-rules.nft");
}

} // namespace kavri::tunneld
