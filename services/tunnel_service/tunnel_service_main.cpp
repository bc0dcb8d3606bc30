// The development tunnel service: a simulation of the service that builds the tunnel, keeping to
// its command table, its input and its exit-code rule. Its state lives in the folder named by
// KAVRI_TUNNEL_STATE_DIR.
//
//   KavriVpnTunnelService --request COMMAND      one command of the table; input on stdin
//   KavriVpnTunnelService --simulate EVENT       what happens outside the app:
//       stopped-by-user   the user stopped the tunnel elsewhere
//       tunnel-lost       the tunnel went away on its own
//
// Faults planted in the state folder ("fault-<Command>" or "fault") make it hang, fail, answer on
// standard error only or flood its output; see service_fault.h.
#include "protocol/tunnel_commands.h"
#include "protocol/tunnel_profile.h"
#include "service_fault.h"
#include "tunnel_state.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;
using namespace kavri::world;
using kavri::AppRoutingState;

namespace {

// A failure of the command: one sentence for the user.
struct Refusal : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void writeTo(FILE *stream, QByteArrayView text)
{
    std::fwrite(text.data(), 1, size_t(text.size()), stream);
    std::fflush(stream);
}

QByteArray readAllInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw Refusal("The tunnel service could not read its input.");
    // Enough for the largest profile in base64, with room to tell "too large" from "unreadable".
    return input.read(4 * kavri::maxProfileBytes);
}

// The parts of the profile the simulation runs with; the private key goes no further.
RunningProfile profileFromInput()
{
    const QByteArray input = readAllInput();
    if (input.trimmed().isEmpty())
        throw Refusal("A connection profile is required.");
    try {
        const kavri::TunnelProfile profile = kavri::parseProfile(kavri::decodeProfileInput(input));
        RunningProfile running;
        running.address = profile.address.addressText();
        running.endpointHost = kavri::ipv4Text(profile.endpointAddress);
        running.endpointPort = profile.endpointPort;
        running.peerPublicKey = QString::fromLatin1(profile.peerPublicKey.toBase64());
        for (const kavri::Ipv4Network &network : profile.allowedIps)
            running.allowedIps.append(network.text());
        for (const quint32 server : profile.dns)
            running.dns.append(kavri::ipv4Text(server));
        for (const kavri::Ipv4Network &network : profile.bypassNetworks)
            running.bypassNetworks.append(network.text());
        running.bypassApps = profile.bypassApps;
        return running;
    } catch (const kavri::ProfileError &error) {
        throw Refusal(error.what());
    }
}

void stopTunnel(TunnelState &state)
{
    state.up = false;
    state.instance.clear();
    state.upSince = 0;
}

void endPolicies(TunnelState &state)
{
    state.split = false;
    state.profile.reset();
    if (state.appRouting == AppRoutingState::active || state.appRouting == AppRoutingState::paused)
        state.appRouting = AppRoutingState::ready;
}

// Carries out one command of the table and returns its answer.
QString runCommand(const QString &name, const QString &folder)
{
    using kavri::TunnelCommand;
    const std::optional<TunnelCommand> command = kavri::tunnelCommandFromName(name);
    if (!command)
        throw Refusal("The tunnel service does not know the command “" + name.toStdString() + "”.");
    TunnelState state = TunnelState::load(folder);
    QString answer;
    switch (*command) {
    case TunnelCommand::Configure: {
        const RunningProfile profile = profileFromInput();
        state.up = true;
        state.instance = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state.upSince = QDateTime::currentMSecsSinceEpoch();
        state.stoppedByUser = false;
        state.split = !profile.bypassNetworks.isEmpty() || !profile.bypassApps.isEmpty();
        if (!profile.bypassApps.isEmpty() &&
            (state.appRouting == AppRoutingState::ready || state.appRouting == AppRoutingState::paused))
            state.appRouting = AppRoutingState::active;
        state.profile = profile;
        answer = u"connected"_s;
        break;
    }
    case TunnelCommand::Disconnect:
    case TunnelCommand::EndSession:
        stopTunnel(state);
        endPolicies(state);
        answer = *command == TunnelCommand::Disconnect ? u"disconnected"_s : u"session ended"_s;
        break;
    case TunnelCommand::KillSwitchStatus:
        return kavri::killSwitchAnswer(state.killSwitch);
    case TunnelCommand::SplitStatus:
        return kavri::splitAnswer(state.split);
    case TunnelCommand::AppRoutingStatus:
        return kavri::appRoutingStateName(state.appRouting);
    case TunnelCommand::EnableKillSwitch:
    case TunnelCommand::DisableKillSwitch:
        state.killSwitch = *command == TunnelCommand::EnableKillSwitch;
        answer = kavri::killSwitchAnswer(state.killSwitch);
        break;
    }
    state.save(folder);
    return answer;
}

// Plays a planted fault; returns only for a fault after which the command runs normally.
void playFault(const ServiceFault &fault, const QString &folder)
{
    switch (fault.kind) {
    case ServiceFault::Kind::Hang:
        // Leaves its process id behind, so a test can see that the hung service was killed.
        if (QFile pidFile(folder + u"/hung.pid"_s); pidFile.open(QIODevice::WriteOnly))
            pidFile.write(QByteArray::number(QCoreApplication::applicationPid()));
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    case ServiceFault::Kind::Fail:
        writeTo(stdout, fault.text.isEmpty() ? QByteArray("The tunnel service refused the request.") : fault.text);
        std::exit(1);
    case ServiceFault::Kind::Stderr:
        writeTo(stderr, fault.text);
        std::exit(1);
    case ServiceFault::Kind::Silent:
        std::exit(1);
    case ServiceFault::Kind::Flood: {
        // Lines of noise: without end, or as many bytes as the text says before the command runs.
        QByteArray block(64 * 1024, 'x');
        block.back() = '\n';
        bool sized = false;
        for (qint64 left = fault.text.trimmed().toLongLong(&sized); !sized || left > 0; left -= block.size())
            writeTo(stdout, block);
        return;
    }
    case ServiceFault::Kind::Answer:
        writeTo(stdout, fault.text);
        std::exit(0);
    case ServiceFault::Kind::Noise:
        writeTo(stderr, fault.text);
        return;
    }
}

void simulate(const QString &event, const QString &folder)
{
    TunnelState state = TunnelState::load(folder);
    if (event == u"stopped-by-user") {
        stopTunnel(state);
        state.stoppedByUser = true;
    } else if (event == u"tunnel-lost") {
        stopTunnel(state);
    } else {
        throw Refusal("The tunnel service cannot simulate “" + event.toStdString() + "”.");
    }
    state.save(folder);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool request = arguments.size() == 2 && arguments[0] == u"--request";
    const bool simulation = arguments.size() == 2 && arguments[0] == u"--simulate";
    if (!request && !simulation) {
        writeTo(stderr, "usage: KavriVpnTunnelService --request COMMAND | --simulate stopped-by-user|tunnel-lost\n");
        return 2;
    }
    try {
        const auto folder = stateFolderFromEnvironment();
        if (!folder)
            throw Refusal("The tunnel service has no state folder; set KAVRI_TUNNEL_STATE_DIR.");
        if (simulation) {
            simulate(arguments[1], *folder);
            return 0;
        }
        if (const auto fault = ServiceFault::planted(*folder, arguments[1]))
            playFault(*fault, *folder);
        writeTo(stdout, runCommand(arguments[1], *folder).toUtf8() + '\n');
        return 0;
    } catch (const std::exception &error) {
        writeTo(stdout, QByteArray(error.what()) + '\n');
        return 1;
    }
}
