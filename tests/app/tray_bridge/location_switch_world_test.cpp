// Location switches among the real development services, as the connection page and the tray
// bridge follow them.
#include "fake_tray_host.h"
#include "model_world.h"
#include "screens/connection/connection_view.h"
#include "tray_bridge/vpn_model_tray_source.h"

#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString email = u"traveller@example.test"_s;
const QString protectedTitle = u"You\u2019re protected"_s;

// The model with the page and the tray bridge on it, as the shell wires them: the bridge starts
// before the model. Every title the page shows and every update the host hears is kept in order.
struct SwitchWorld
{
    SwitchWorld()
    {
        QObject::connect(&page, &ConnectionView::changed, [this] {
            if (titles.isEmpty() || titles.last() != page.status().title)
                titles.append(page.status().title);
        });
        page.setModel(world.model.get());
        tray.start();
        world.start();
        world.signIn(email);
        world.connect();
        // The upkeep's first verification of the running tunnel.
        world.pass(20s);
    }

    // Selects the location and runs the switch to its end.
    void switchTo(const QString &region)
    {
        world.model->selectRegion(region);
        QVERIFY(world.model->switchSelected());
        world.model->switchLocation();
        world.waitIdle("switch");
    }

    ModelWorld world;
    Messenger messenger;
    FakeHost host{messenger};
    VpnModelTraySource source{*world.model};
    WindowsTray tray{source, messenger.app(), world.clock, [](bool) {}, [] {}};
    ConnectionView page;
    QStringList titles;
};

} // namespace

class LocationSwitchWorldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A switch that works is one change of location: the page goes through the new tunnel's
    // start once and stays protected, and the tray neither calls it an interruption nor
    // announces the same protection twice.
    void switchesThatWorkRaiseNoAlarm()
    {
        SwitchWorld w;
        QVERIFY2(w.world.model->isProtected(), qPrintable(w.world.model->message()));
        QCOMPARE(w.host.updates().last(), u"active: VPN active"_s);
        const QList<std::pair<QString, QString>> route{{u"eu-central-1"_s, u"Frankfurt"_s},
                                                       {u"us-east-1"_s, u"Virginia"_s},
                                                       {u"ap-southeast-1"_s, u"Singapore"_s}};
        for (const auto &[region, name] : route) {
            const qsizetype titlesBefore = w.titles.size();
            const qsizetype updatesBefore = w.host.updates().size();
            w.switchTo(region);
            QVERIFY2(w.world.model->message().isEmpty(), qPrintable(w.world.model->message()));
            // Long enough for fresh samples of the new tunnel and the upkeep's verification of it.
            w.world.pass(20s);
            QVERIFY2(w.world.model->isProtected(), qPrintable(name));
            QCOMPARE(w.world.model->activeRegion(), std::optional(region));
            QCOMPARE(w.page.status().message, u"Your VPN connection to "_s + name + u" is verified."_s);
            QCOMPARE(w.titles.mid(titlesBefore),
                     (QStringList{u"Connecting"_s, u"Checking protection"_s, protectedTitle}));
            QCOMPARE(w.host.updates().mid(updatesBefore), (QStringList{u"connecting"_s, u"active"_s}));
        }
    }

    // The new tunnel never carries the traffic (the tunnel service claims it configured it, but
    // the old one keeps running): the switch gives up, and the lost protection is announced.
    void aNewTunnelThatFailsItsVerificationIsAnInterruption()
    {
        SwitchWorld w;
        const qsizetype updatesBefore = w.host.updates().size();
        w.world.tunnelWorld.plant(u"fault-Configure"_s, "answer\nconnected");
        w.switchTo(u"eu-central-1"_s);
        QVERIFY(!w.world.model->message().isEmpty());
        QVERIFY(!w.world.model->isProtected());
        QCOMPARE(w.world.model->phase(), VpnPhase::blocked);
        QCOMPARE(w.page.status().title, u"Protection unverified"_s);
        QCOMPARE(w.host.updates().mid(updatesBefore),
                 (QStringList{u"connecting"_s, u"unverified: VPN connection interrupted"_s}));
    }
};

QTEST_GUILESS_MAIN(LocationSwitchWorldTest)
#include "location_switch_world_test.moc"
