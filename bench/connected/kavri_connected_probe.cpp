// KavriVPN as a user starts it, driven to the usage page of a connected session for the connected
// benchmark: it asks for a sign-in code, signs in with the code read on standard input, connects,
// shows the usage page and says "connected" on standard output.
#include "host_main.h"
#include "main_window.h"
#include "ui/kavri_vpn_app.h"
#include "ui/vpn_shell.h"

#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>
#include <utility>

using namespace kavri;

namespace {

constexpr auto benchEmail = "bench@example.com";

// One step per model state, each taken once.
class ConnectedDriver : public QObject
{
public:
    explicit ConnectedDriver(VpnShell &shell)
        : QObject(&shell), m_shell(shell), m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        QObject::connect(&m_shell, &VpnShell::changed, this, &ConnectedDriver::step);
        QObject::connect(&m_input, &QSocketNotifier::activated, this, &ConnectedDriver::readCode);
        step();
    }

private:
    void step()
    {
        VpnModel *model = m_shell.model();
        if (!model || model->loading() || model->busy())
            return;
        // What stopped the drive, for the benchmark's error.
        if (model->message() != m_lastMessage) {
            m_lastMessage = model->message();
            std::fprintf(stderr, "model message: %s\n", qPrintable(m_lastMessage));
        }
        if (!model->signedIn() && model->challengeId().isEmpty() && !m_codeAsked) {
            m_codeAsked = true;
            model->sendCode(QString::fromLatin1(benchEmail));
        } else if (!model->signedIn() && !model->challengeId().isEmpty() && !m_code.isEmpty()) {
            model->signIn(std::exchange(m_code, QString()));
        } else if (model->signedIn() && model->phase() == VpnPhase::disconnected && !m_connectAsked) {
            m_connectAsked = true;
            model->connect();
        } else if (model->phase() == VpnPhase::connected && !m_announced) {
            m_announced = true;
            m_shell.select(Page::Usage);
            std::puts("connected");
            std::fflush(stdout);
        }
    }

    void readCode()
    {
        char line[64] = {};
        const ssize_t size = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (size <= 0) {
            m_input.setEnabled(false);
            return;
        }
        // Taken once the model has finished asking for it.
        m_code = QString::fromLatin1(line, size).trimmed();
        step();
    }

    VpnShell &m_shell;
    QSocketNotifier m_input;
    bool m_codeAsked = false;
    bool m_connectAsked = false;
    bool m_announced = false;
    QString m_lastMessage;
    QString m_code;
};

} // namespace

int main(int argc, char *argv[])
{
    HostOptions options;
    options.onShown = [](MainWindow &window) {
        auto *app = window.window()->property("app").value<KavriVpnApp *>();
        new ConnectedDriver(*app->shell());
    };
    return runHost(argc, argv, options);
}
