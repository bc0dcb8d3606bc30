// The controller with helpers that only record what they were asked: the order of the steps,
// and what is saved when a step fails.
#include <daemon_state.h>
#include <helper_runner.h>
#include <sentence_error.h>
#include <temp_folder.h>
#include <tunnel_controller.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <optional>

#include <unistd.h>

using namespace kavri::test;
using namespace kavri;
using namespace kavri::tunneld;

namespace {

// One run as it was asked for; the place in the list of calls gives the order of the steps.
struct HelperCall
{
    QString program;
    QStringList arguments;
    QByteArray input;
};

// Starts no program and reports success unless told otherwise. The controller works on the test's
// own object, so a test can change `failing` or `kernelTables` between two commands and the next
// run sees it.
class RecordingRunner : public HelperRunner
{
public:
    HelperResult run(const QString &program, const QStringList &arguments, const QByteArray &input) override
    {
        // Recorded before the outcome is decided, so runs that fail are in the list too.
        calls.append({program, arguments, input});
        // Only a listing by nft gets output; loading rules and the other helpers answer with
        // nothing.
        const bool listing = program == helper::nft && arguments.contains(QStringLiteral("list"));
        return {!failing.contains(program), listing ? kernelTables : QByteArray(), {}};
    }

    QList<HelperCall> calls;
    // Programs whose runs all fail. With nft in it, reading the rules fails as well as loading
    // them.
    QStringList failing;
    // What `nft -j list` answers: the kernel's rules as another program may have left them.
    QByteArray kernelTables = R"({"nftables": [{"table": {"family": "inet", "name": "kavri", "handle": 1}}]})";
};

// A profile that parses, with one section of each kind. Its endpoint port, 51820, is what the
// tests search for in the firewall rules to see whether the tunnel's own traffic is let through.
const char sampleProfile[] =
    "[Interface]\nPrivateKey = wLY5R8gTjHhQM4Ge+xIoA4EsUrHjS1aBf+cCA1XpMGa=\nAddress = 192.0.2.130/32\n\n"
    "[Peer]\nPublicKey = icr1hltYckbJbYP8IoHGgXZL7fHBrQ8XY5++DDyRsng=\nEndpoint = 198.51.100.2:51820\n"
    "AllowedIPs = 0.0.0.0/0\n";

} // namespace

class TunnelControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so none sees the files or calls of
    // another. The state folder is named but not created. The interface name has at most nine
    // characters, "kvut" and five digits, well within the 15 that Linux allows.
    void init()
    {
        m_folder.emplace();
        m_settings = DaemonSettings{};
        m_settings.stateDir = m_folder->filePath(QStringLiteral("state"));
        // A name of this run's own, should the machine offer the application cgroup.
        m_settings.interfaceName = QStringLiteral("kvut%1").arg(::getpid() % 100000);
        m_runner = RecordingRunner{};
    }

    // Starts from saved files alone, as after a reboot or a crash. The first helper call must
    // already hold the blocking rules, so that no moment passes in which the tunnel is being built
    // and traffic can leave around it.
    void restartPutsTheKillSwitchBackBeforeTheTunnel()
    {
        saveKillSwitchAndTunnel();

        TunnelController controller(m_settings, m_runner);
        QCOMPARE(controller.restore(), QStringList());
        QVERIFY(!m_runner.calls.isEmpty());
        const HelperCall &first = m_runner.calls.first();
        QCOMPARE(first.program, helper::nft);
        QVERIFY(first.input.contains("counter drop"));
        // The same first ruleset opens the way to the endpoint, which the tunnel needs for its
        // handshake.
        QVERIFY(first.input.contains("udp dport 51820 accept"));
        QVERIFY(std::any_of(m_runner.calls.begin(), m_runner.calls.end(),
                            [](const HelperCall &call) { return call.program == helper::wg; }));
        QCOMPARE(controller.handle(TunnelCommand::KillSwitchStatus, {}, 0).text, QStringLiteral("on"));
    }

    // When the saved choice cannot be known, blocking is the answer, even though the text cut off
    // here was about to say "false".
    void unreadableStateStartsWithTheKillSwitchOn()
    {
        // Nothing has saved a state yet, so the folder has to be made before the file can be
        // opened.
        QVERIFY(QDir().mkpath(m_settings.stateDir));
        QFile state(m_settings.stateDir + QStringLiteral("/state.json"));
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write("{\"killSwitch\": fal");
        // Closing writes out the buffered text; the controller would otherwise find an empty file.
        state.close();
        TunnelController controller(m_settings, m_runner);
        controller.restore();
        QVERIFY(!m_runner.calls.isEmpty());
        QVERIFY(m_runner.calls.first().input.contains("counter drop"));
        QCOMPARE(controller.handle(TunnelCommand::KillSwitchStatus, {}, 0).text, QStringLiteral("on"));
    }

    void refusedProfileRunsNoHelperAndSavesNothing()
    {
        TunnelController controller(m_settings, m_runner);
        // Profiles arrive as base64. This one decodes to an [Interface] section without a [Peer],
        // which is refused before the first step that changes anything.
        const ControlAnswer answer =
            controller.handle(TunnelCommand::Configure, QByteArray("[Interface]\n").toBase64(), 1000);
        QCOMPARE(answer.exitCode, 1);
        QCOMPARE(answer.text, QStringLiteral("The connection profile needs one [Interface] and one [Peer] section."));
        QVERIFY(m_runner.calls.isEmpty());
        QVERIFY(!QFile::exists(m_settings.stateDir + QStringLiteral("/state.json")));
    }

    void refusedFirewallKeepsTheOldState()
    {
        TunnelController controller(m_settings, m_runner);
        // This fails both loading and listing, so the status query below has no rules to read
        // either.
        m_runner.failing = {helper::nft};
        const ControlAnswer answer = controller.handle(TunnelCommand::EnableKillSwitch, {}, 1000);
        QCOMPARE(answer.exitCode, 1);
        QCOMPARE(answer.text, QStringLiteral("The firewall rules could not be applied."));
        // Rules that cannot be read are never reported as a setting.
        QCOMPARE(controller.handle(TunnelCommand::KillSwitchStatus, {}, 1000).exitCode, 1);
        m_runner.failing.clear();
        QCOMPARE(controller.handle(TunnelCommand::KillSwitchStatus, {}, 1000).text, QStringLiteral("off"));
        // A store of its own reads the folder, so the check does not lean on what the controller
        // remembers.
        QVERIFY(!StateStore(m_settings.stateDir).load().killSwitch);
    }

    // With wg failing, the firewall has already been opened for the endpoint when the tunnel
    // fails, so the controller has to take that back and save that the tunnel is not wanted.
    void tunnelThatCannotStartIsNotWanted()
    {
        TunnelController controller(m_settings, m_runner);
        m_runner.failing = {helper::wg};
        const ControlAnswer answer =
            controller.handle(TunnelCommand::Configure, QByteArray(sampleProfile).toBase64(), 1000);
        QCOMPARE(answer.exitCode, 1);
        QCOMPARE(answer.text, QStringLiteral("The tunnel could not be configured with this profile."));
        const DaemonState saved = StateStore(m_settings.stateDir).load();
        QVERIFY(!saved.tunnelWanted);
        // The profile itself stays saved; it is only the wish to run it that is dropped.
        QVERIFY(saved.profile);
        // The last firewall put in force no longer lets anything reach the endpoint.
        const auto lastFirewall = std::find_if(m_runner.calls.rbegin(), m_runner.calls.rend(),
                                               [](const HelperCall &call) { return call.program == helper::nft; });
        QVERIFY(lastFirewall != m_runner.calls.rend());
        QVERIFY(!lastFirewall->input.contains("udp dport"));
    }

    // A firewall that cannot be loaded makes restore() throw, whereas the failures in
    // startReportsEveryProblem() come back as a list and leave the daemon running.
    void startWithoutFirewallFails()
    {
        TunnelController controller(m_settings, m_runner);
        m_runner.failing = {helper::nft};
        QVERIFY_THROWS_EXCEPTION(TunnelError, controller.restore());
    }

    void changedRulesArePutBackBeforeAnswering_data()
    {
        // Command can hold a TunnelCommand or a DaemonCommand, so one test body serves both kinds.
        QTest::addColumn<Command>("command");
        QTest::newRow("kill switch status") << Command{TunnelCommand::KillSwitchStatus};
        QTest::newRow("status") << Command{DaemonCommand::Status};
    }

    void changedRulesArePutBackBeforeAnswering()
    {
        QFETCH(Command, command);
        TunnelController controller(m_settings, m_runner);
        QCOMPARE(controller.restore(), QStringList());
        QCOMPARE(controller.handle(TunnelCommand::EnableKillSwitch, {}, 1000).text, QStringLiteral("on"));
        // Counts loads of rules, which pass -f. Listings are left out because looking at the rules
        // is allowed at any time and changes nothing.
        const auto applied = [this] {
            return std::count_if(m_runner.calls.begin(), m_runner.calls.end(), [](const HelperCall &call) {
                return call.program == helper::nft && call.arguments.contains(QStringLiteral("-f"));
            });
        };
        const auto before = applied();
        QCOMPARE(controller.handle(command, {}, 1000).exitCode, 0);
        QCOMPARE(applied(), before); // unchanged rules are left alone

        m_runner.kernelTables = R"({"nftables": []})"; // flushed by another program
        const ControlAnswer answer = controller.handle(command, {}, 1000);
        QCOMPARE(answer.exitCode, 0);
        // Exactly one more load: the missing table is noticed and the rules go back once, within
        // the same command.
        QCOMPARE(applied(), before + 1);
    }

    void bootRulesFollowTheSavedState_data()
    {
        QTest::addColumn<bool>("killSwitch");
        QTest::addColumn<bool>("tunnelWanted");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("nothing wanted") << false << false << false;
        QTest::newRow("kill switch") << true << false << true;
        // A wanted tunnel blocks at boot even with the kill switch off, since traffic would
        // otherwise leave unprotected until the tunnel is up.
        QTest::newRow("tunnel wanted, kill switch off") << false << true << true;
    }

    void bootRulesFollowTheSavedState()
    {
        QFETCH(bool, killSwitch);
        QFETCH(bool, tunnelWanted);
        QFETCH(bool, blocks);
        DaemonState state;
        state.killSwitch = killSwitch;
        state.tunnelWanted = tunnelWanted;
        // The profile gives the rules an endpoint they could let through, without which the checks
        // for its absence would prove nothing.
        state.profile = parseProfile(sampleProfile);
        const StateStore store(m_settings.stateDir);
        // Saving the state writes the boot rules along with it; no controller or helper takes
        // part.
        store.save(state);
        QFile file(store.bootRulesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rules = file.readAll();
        QCOMPARE(rules.contains("counter drop"), blocks);
        // No tunnel is up that early: neither its endpoint nor its interface is let through.
        QVERIFY(!rules.contains("udp dport"));
        // The quotes make this match the whole interface name.
        QVERIFY(!rules.contains("oifname \"" + m_settings.interfaceName.toUtf8() + '"'));
    }

    void startWritesMissingBootRules()
    {
        saveKillSwitchAndTunnel();
        const StateStore store(m_settings.stateDir);
        // Leaves the saved state in place without its rules. The removal succeeds only if saving
        // had written them.
        QVERIFY(QFile::remove(store.bootRulesPath()));
        TunnelController controller(m_settings, m_runner);
        QCOMPARE(controller.restore(), QStringList());
        QFile file(store.bootRulesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("counter drop"));
    }

    void startReportsEveryProblem_data()
    {
        QTest::addColumn<bool>("bootRulesBlocked");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("problems");
        const QString bootRules = QStringLiteral("The rules for the next boot could not be written.");
        const QString tunnel = QStringLiteral("The tunnel could not be configured with this profile.");
        QTest::newRow("boot rules") << true << QStringList() << QStringList{bootRules};
        QTest::newRow("tunnel") << false << QStringList{helper::wg} << QStringList{tunnel};
        // Both problems are listed, in the order of the steps: a failure to write the boot rules
        // does not keep the tunnel from being tried.
        QTest::newRow("boot rules and tunnel") << true << QStringList{helper::wg} << QStringList{bootRules, tunnel};
    }

    void startReportsEveryProblem()
    {
        QFETCH(bool, bootRulesBlocked);
        QFETCH(QStringList, failing);
        saveKillSwitchAndTunnel();
        if (bootRulesBlocked) {
            // A folder in the way of the file, which even root cannot replace with it.
            const QString path = StateStore(m_settings.stateDir).bootRulesPath();
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/in-the-way")));
        }
        m_runner.failing = failing;
        TunnelController controller(m_settings, m_runner);
        // Compares the returned list, order included, with the "problems" column of the current
        // row.
        QTEST(controller.restore(), "problems");
        // Whatever failed, the kill switch's rules are in force.
        QVERIFY(!m_runner.calls.isEmpty());
        QVERIFY(m_runner.calls.first().input.contains("counter drop"));
    }

    // The way out for a user who is cut off: unlike restore(), a refusing firewall does not end it
    // with an exception but is reported after the remaining steps have run.
    void restoreInternetTriesEveryStepAndUnblocksTheNextStart()
    {
        saveKillSwitchAndTunnel();
        m_runner.failing = {helper::nft};

        TunnelController controller(m_settings, m_runner);
        QCOMPARE(controller.restoreInternet(), QStringList{QStringLiteral("The firewall rules could not be applied.")});
        // The routes went whatever the firewall said, and only our tables were asked to go.
        QVERIFY(std::any_of(m_runner.calls.begin(), m_runner.calls.end(), [](const HelperCall &call) {
            // The ip commands are passed on standard input, so the flush is looked for there and
            // not among the arguments.
            return call.program == helper::ip && call.input.contains("route flush table");
        }));
        const auto firewall = std::find_if(m_runner.calls.begin(), m_runner.calls.end(),
                                           [](const HelperCall &call) { return call.program == helper::nft; });
        QVERIFY(firewall != m_runner.calls.end());
        // A ruleset made from default settings, with nothing to block, is what has to be loaded.
        QCOMPARE(firewall->input, firewallRuleset({}));
        const DaemonState after = StateStore(m_settings.stateDir).load();
        // Saved as off although the firewall refused, or the next start would block again.
        QVERIFY(!after.killSwitch && !after.tunnelWanted);
    }

    // The caller is user 1000 here, not root's 0. The refusal comes before any helper runs, so a
    // running tunnel is left as it was.
    void onlyRootStopsTheTunnelFromOutside()
    {
        TunnelController controller(m_settings, m_runner);
        const ControlAnswer answer = controller.handle(DaemonCommand::StopTunnel, {}, 1000);
        QCOMPARE(answer.exitCode, 1);
        QCOMPARE(answer.text, QStringLiteral("Only the administrator can stop the tunnel this way."));
        QVERIFY(m_runner.calls.isEmpty());
    }

private:
    // Leaves on disk what a daemon with both switched on would have saved, the boot rules
    // included, for a controller made afterwards to find.
    void saveKillSwitchAndTunnel() const
    {
        DaemonState saved;
        saved.killSwitch = true;
        saved.tunnelWanted = true;
        saved.profile = parseProfile(sampleProfile);
        StateStore(m_settings.stateDir).save(saved);
    }

    // Optional so that init() can replace the folder with a new one for each test.
    std::optional<TempFolder> m_folder;
    DaemonSettings m_settings;
    RecordingRunner m_runner;
};

QTEST_GUILESS_MAIN(TunnelControllerTest)
#include "tunnel_controller_test.moc"
