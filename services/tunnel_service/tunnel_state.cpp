/*
 * Keeps the simulated tunnel's state in one JSON file, so that it outlives the process that
 * handles a single command. A caller loads the whole state, changes it in memory and saves it
 * whole again. Traffic counters are not stored: they are worked out from the start time whenever
 * they are asked for. Failures to read or write are thrown as std::runtime_error with a sentence
 * to show.
 */
#include "tunnel_state.h"

#include <files/atomic_file_writer.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::world {

namespace {

QString stateFile(const QString &folder)
{
    return QDir(folder).filePath(u"state.json"_s);
}

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// A value that is missing or no array gives an empty list; an element that is no string becomes an
// empty string.
QStringList toList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue element : value.toArray())
        list.append(element.toString());
    return list;
}

QJsonObject profileToJson(const RunningProfile &profile)
{
    return {{u"address"_s, profile.address},
            {u"endpointHost"_s, profile.endpointHost},
            {u"endpointPort"_s, profile.endpointPort},
            {u"peerPublicKey"_s, profile.peerPublicKey},
            {u"allowedIps"_s, toArray(profile.allowedIps)},
            {u"dns"_s, toArray(profile.dns)},
            {u"bypassNetworks"_s, toArray(profile.bypassNetworks)},
            {u"bypassApps"_s, toArray(profile.bypassApps)}};
}

// The keys must match those of profileToJson, since a missing one raises no error and reads as
// empty text, an empty list or port 0.
RunningProfile profileFromJson(const QJsonObject &json)
{
    RunningProfile profile;
    profile.address = json.value("address"_L1).toString();
    profile.endpointHost = json.value("endpointHost"_L1).toString();
    profile.endpointPort = quint16(json.value("endpointPort"_L1).toInt());
    profile.peerPublicKey = json.value("peerPublicKey"_L1).toString();
    profile.allowedIps = toList(json.value("allowedIps"_L1));
    profile.dns = toList(json.value("dns"_L1));
    profile.bypassNetworks = toList(json.value("bypassNetworks"_L1));
    profile.bypassApps = toList(json.value("bypassApps"_L1));
    return profile;
}

// Bytes per millisecond the simulated tunnel carries while it is up.
constexpr qint64 receivedPerMillisecond = 120;
constexpr qint64 sentPerMillisecond = 30;

} // namespace

// After 2000 ms up this gives 240000 bytes. A clock set back to before the start gives 0, not a
// negative count.
qint64 TunnelState::receivedBytes(qint64 nowMs) const
{
    return up ? std::max<qint64>(0, nowMs - upSince) * receivedPerMillisecond : 0;
}

qint64 TunnelState::sentBytes(qint64 nowMs) const
{
    return up ? std::max<qint64>(0, nowMs - upSince) * sentPerMillisecond : 0;
}

TunnelState TunnelState::load(const QString &folder)
{
    QFile file(stateFile(folder));
    // Before the first save there is no file, and the default state applies.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The tunnel state could not be read: " + file.errorString().toStdString() + ".");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Covers text that does not parse as well as valid JSON whose top level is an array: neither
    // yields an object.
    if (!document.isObject())
        throw std::runtime_error("The tunnel state file is damaged.");
    const QJsonObject json = document.object();
    TunnelState state;
    state.up = json.value("up"_L1).toBool();
    state.instance = json.value("instance"_L1).toString();
    // Milliseconds since the epoch do not fit in 32 bits, so toInt() would not do here.
    state.upSince = json.value("upSince"_L1).toInteger();
    state.killSwitch = json.value("killSwitch"_L1).toBool();
    state.split = json.value("split"_L1).toBool();
    try {
        // A missing key falls back to the name of the default state, so only an unknown name ends
        // in the exception.
        state.appRouting =
            appRoutingStateFromName(json.value("appRouting"_L1).toString(appRoutingStateName(state.appRouting)));
    } catch (const std::invalid_argument &) {
        throw std::runtime_error("The tunnel state file is damaged.");
    }
    state.stoppedByUser = json.value("stoppedByUser"_L1).toBool();
    // save() leaves the key out when there is no profile, and its absence keeps the optional empty
    // here.
    if (json.value("profile"_L1).isObject())
        state.profile = profileFromJson(json.value("profile"_L1).toObject());
    return state;
}

void TunnelState::save(const QString &folder) const
{
    QJsonObject json{{u"up"_s, up},
                     {u"instance"_s, instance},
                     {u"upSince"_s, upSince},
                     {u"killSwitch"_s, killSwitch},
                     {u"split"_s, split},
                     {u"appRouting"_s, appRoutingStateName(appRouting)},
                     {u"stoppedByUser"_s, stoppedByUser}};
    if (profile)
        json.insert(u"profile"_s, profileToJson(*profile));
    // The folder must exist before the file can be written into it; mkpath also succeeds when it
    // is already there.
    QDir().mkpath(folder);
    if (!files::replaceFileAtomically(stateFile(folder), QJsonDocument(json).toJson()))
        throw std::runtime_error("The tunnel state could not be saved.");
}

// An unset variable and an empty one both give nullopt.
std::optional<QString> stateFolderFromEnvironment()
{
    const QString folder = qEnvironmentVariable("KAVRI_TUNNEL_STATE_DIR");
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace kavri::world
