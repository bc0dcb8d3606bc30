#pragma once

#include "netns_world.h"

#include <child_process.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace kavri::test {

// The real daemon run in a world's client namespace with a settings file of the test's making,
// and its front end run as the client would run it.
class WorldDaemon
{
public:
    explicit WorldDaemon(const NetnsWorld &world);

    QString socketPath() const { return m_run + QStringLiteral("/control.sock"); }
    QString configPath() const;
    QString stateFile() const;

    // (Re)starts the daemon with the world's socket, state folder, resolver file and interface plus
    // `extraSettings` (whose keys win), and waits for its readiness line.
    void start(const QString &extraSettings = {},
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // Runs the daemon's program once to its end in the client namespace with the settings of the
    // last start and `options` (such as "--restore-internet"), after the `through` program and its
    // options (setpriv, to run it with fewer capabilities).
    ChildResult runProgram(const QStringList &options, const QStringList &through = {},
                           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;
    // SIGKILL, as a crash would: nothing of the daemon's own runs on the way out.
    void kill();
    // SIGSTOP and SIGCONT: while frozen the daemon neither answers nor watches its rules, so a
    // test can take a rule away and see what the rest of the system then lets through.
    void freeze();
    void thaw();
    // Runs `KavriVpnTunnelService --request command`, optionally through setpriv `asUser` options.
    ChildResult request(const QString &command, const QByteArray &input = {}, const QStringList &asUser = {}) const;

private:
    QStringList commandLine(const QStringList &options) const;

    const NetnsWorld &m_world;
    QString m_run;
    std::unique_ptr<ServiceProcess> m_process;
};

} // namespace kavri::test
