#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kavri::world {

// A fault that a test or the demo has planted in the state folder, so that the service
// misbehaves on purpose. The file "fault-<Command>" applies to that command, the file "fault" to
// every command; its first line names the kind and the rest of the file is the kind's text.
struct ServiceFault
{
    enum class Kind {
        Hang,   // never exits; leaves its process id in "hung.pid"
        Fail,   // the text (or a default sentence) on standard output, exit code 1
        Stderr, // the text on standard error only, exit code 1
        Silent, // no output at all, exit code 1
        Flood,  // writes standard output without end
        Answer, // the text exactly as written, exit code 0, nothing changes
        Noise,  // the text on standard error, then the command runs normally
    };
    Kind kind;
    QByteArray text;

    // The fault planted for `command`, if any. Throws std::runtime_error for a file naming no kind.
    static std::optional<ServiceFault> planted(const QString &stateFolder, const QString &command);
};

} // namespace kavri::world
