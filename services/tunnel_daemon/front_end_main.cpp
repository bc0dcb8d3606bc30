// KavriVpnTunnelService --request CMD: hands one command and its standard input to the tunnel
// daemon, prints the daemon's answer and exits with the daemon's exit code.
#include "control_client.h"
#include "control_message.h"
#include "protocol/tunnel_commands.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace kavri::tunneld;

namespace {

int fail(const char *sentence, int code)
{
    std::fprintf(stdout, "%s\n", sentence);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || arguments.at(1) != u"--request")
        return fail("Usage: KavriVpnTunnelService --request COMMAND", 2);
    // Only the client's table; the daemon's own commands are not forwarded.
    const auto command = kavri::tunnelCommandFromName(arguments.at(2));
    if (!command)
        return fail("The tunnel service does not know this command.", 2);

    QByteArray input;
    if (*command == kavri::TunnelCommand::Configure) {
        QFile standardInput;
        if (!standardInput.open(stdin, QIODevice::ReadOnly))
            return fail("The connection profile could not be read.", 1);
        input = standardInput.read(maxRequestBody + 1);
        if (input.size() > maxRequestBody)
            return fail("Invalid connection profile.", 1);
    }
    // Within the client's own limit for a command, so the client hears the reason.
    const ControlAnswer answer =
        sendControlRequest(controlSocketPath(), arguments.at(2), input, std::chrono::seconds(50));
    if (!answer.text.isEmpty())
        std::fprintf(stdout, "%s\n", answer.text.toUtf8().constData());
    return answer.exitCode;
}
