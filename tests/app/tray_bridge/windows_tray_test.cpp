/*
 * Drives a WindowsTray against a fake host at the other end of a two-ended messenger, with a model
 * set by hand and a clock that moves when told. Outbound, the tests follow the update, internet
 * and quit calls; inbound, they play the host calling open, exit, connect and disconnect. Messages
 * arrive when the event loop runs, so a test acts, calls drain or tick, and then reads what the
 * host recorded. The fixture is rebuilt for each test and each data row.
 */
#include "await.h"
#include "channel/message_codec.h"
#include "channel_printers.h"
#include "fake_tray_host.h"
#include "tray_bridge/windows_tray.h"
#include "tray_fixtures.h"
#include "virtual_clock.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;
using namespace std::chrono_literals;

namespace {

// The fake model is signed out and idle: the menu offers a Connect that cannot be chosen.
ChannelValue updateArgument(const char *state, bool killSwitch, ChannelValue title, ChannelValue message, bool settings)
{
    // Tests compare this whole map with what the host received, so a missing or extra key fails
    // them as surely as a wrong value.
    return ChannelMap{{QStringLiteral("state"), QString::fromUtf8(state)},
                      {QStringLiteral("killSwitch"), killSwitch},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("message"), message},
                      {QStringLiteral("settings"), settings},
                      {QStringLiteral("action"), QStringLiteral("connect")},
                      {QStringLiteral("actionEnabled"), false},
                      {QStringLiteral("location"), QString()}};
}

} // namespace

class WindowsTrayTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Messenger> messenger;
    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<HandTrayModel> model;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<WindowsTray> tray;
    QList<bool> opened;
    int exits = 0;

    // Lets every message in flight arrive, and whatever its reply sets off, a few links deep.
    void drain()
    {
        // Each round waits for one probe to be answered, which keeps the event loop running
        // meanwhile. One round would not cover a chain such as an internet call, its reply, and
        // the update which that reply causes.
        for (int round = 0; round < 4; ++round)
            awaitTask(messenger->app().send(QStringLiteral("test/probe"), {}), "probe");
    }

    void tick()
    {
        // One period makes one further internet check fall due, and the drain carries its reply
        // back into the tray.
        clock->advance(WindowsTray::internetPeriod);
        drain();
    }

private Q_SLOTS:
    void init()
    {
        messenger = std::make_unique<Messenger>();
        clock = std::make_unique<VirtualClock>();
        model = std::make_unique<HandTrayModel>();
        host = std::make_unique<FakeHost>(*messenger);
        // Qt Test uses one object for all the test functions, so these records would otherwise
        // carry over from the previous test or row.
        opened.clear();
        exits = 0;
        tray = std::make_unique<WindowsTray>(
            *model, messenger->app(), *clock, [this](bool settings) { opened.append(settings); }, [this] { ++exits; });
    }

    void cleanup()
    {
        // The reverse of the order in init: the tray was built on the model, the clock and the
        // messenger, so it goes while they still exist. The host likewise goes before the
        // messenger it was built on.
        tray.reset();
        host.reset();
        model.reset();
        clock.reset();
        messenger.reset();
    }

    void startSendsTheFirstUpdateThenAsksForTheInternet()
    {
        QVERIFY(host->calls.empty());
        tray->start();
        QVERIFY(host->calls.empty()); // delivered later, on the event loop
        drain();
        QCOMPARE(host->methods(), (QStringList{"update", "internet"}));
        QCOMPARE(host->calls[0].argument, updateArgument("inactive", false, {}, {}, false));
        QCOMPARE(host->calls[1].argument, ChannelValue());
        QCOMPARE(tray->status().lastState(), std::nullopt);
    }

    void updatesOnlyWhatTheHostHasNotHeard()
    {
        tray->start();
        drain();
        model->set(model->view()); // a notification that changes nothing
        drain();
        QCOMPARE(host->updates(), QStringList{"inactive"});

        model->set(idleView(false)); // kill switch unknown → false: same content, still sent
        model->set(idleView(false));
        TrayModelView busyProtected = protectedView();
        busyProtected.busy = true;
        model->set(busyProtected);
        model->set(protectedView());
        model->set(protectedView());
        TrayModelView busyUnverified = unverifiedView();
        busyUnverified.busy = true;
        model->set(busyUnverified);
        model->set(unverifiedView()); // the same state again, now with a notice
        drain();
        // Start and eight sets give six updates: the first, then five of the eight, as the three
        // repeats are dropped. A busy view sends its bare state; the same view without busy is
        // sent again, now with its title after the colon.
        QCOMPARE(host->updates(),
                 (QStringList{"inactive", "inactive", "active", "active: VPN active", "unverified",
                              "unverified: VPN connection interrupted"}));
    }

    void onlyOneInternetCheckIsOutstanding()
    {
        tray->start();
        // The clock moves before the event loop has run, so the period ends while the first check
        // is still open and the count stays at 1. Once the drain has delivered the reply, the next
        // tick brings it to 2.
        clock->advance(WindowsTray::internetPeriod); // the first check has not been answered yet
        drain();
        QCOMPARE(host->methods().count(QStringLiteral("internet")), 1);
        tick();
        QCOMPARE(host->methods().count(QStringLiteral("internet")), 2);
    }

    void internetReplies_data()
    {
        QTest::addColumn<MethodReply>("reply");
        QTest::addColumn<std::optional<bool>>("reading");
        QTest::newRow("connected") << MethodReply::success(true) << std::optional<bool>(true);
        QTest::newRow("not connected") << MethodReply::success(false) << std::optional<bool>(false);
        QTest::newRow("cannot tell") << MethodReply::success() << std::optional<bool>();
        // A reading needs a real boolean. The text "true" leaves it unset, just as an empty,
        // failed or unimplemented reply does, so "cannot tell" is kept apart from "not connected".
        QTest::newRow("not a flag") << MethodReply::success(QStringLiteral("true")) << std::optional<bool>();
        QTest::newRow("error") << MethodReply::error(QStringLiteral("failed")) << std::optional<bool>();
        QTest::newRow("not implemented") << MethodReply::notImplemented() << std::optional<bool>();
    }

    void internetReplies()
    {
        QFETCH(MethodReply, reply);
        QFETCH(std::optional<bool>, reading);
        host->internetReply = reply;
        tray->start();
        drain();
        QCOMPARE(tray->status().lastReading(), reading);
    }

    void noHostHandlerMeansNoReading()
    {
        // Without a handler the calls go unanswered by any host code, and the tray must take that
        // as no reading on the first check and on the one after it.
        host->channel().removeHandler();
        tray->start();
        drain();
        tick();
        QCOMPARE(tray->status().lastReading(), std::nullopt);
        QCOMPARE(tray->status().internet(), std::nullopt);
    }

    void twoFalseReadingsGoOffline()
    {
        model->set(idleView());
        host->internetReply = MethodReply::success(false);
        tray->start();
        drain();
        QCOMPARE(host->updates(), QStringList{"inactive"});
        // The check made by start was the first false reading and changed nothing on the host.
        // This tick brings the second, which turns inactive into offline with a notice.
        tick();
        QCOMPARE(host->updates(), (QStringList{"inactive", "offline: No internet access"}));
        QCOMPARE(host->calls.back().argument,
                 updateArgument("offline", false, QStringLiteral("No internet access"),
                                QStringLiteral("The system reports no internet access. Check Wi-Fi or Ethernet."),
                                false));
    }

    void aBrokenReplyFailsTheCheckButNotTheNext()
    {
        // This handler takes the place of the fake host's and answers with a byte that does not
        // decode. The check is awaited directly, without start, so that its exception reaches the
        // test.
        messenger->host().setHandler(WindowsTray::channelName, [](QByteArray) { return QByteArray::fromHex("07"); });
        QVERIFY_THROWS_EXCEPTION(DecodeError, awaitTask(tray->_checkInternet()));
        // A check still marked as outstanding after the first failure would return without asking,
        // and nothing would be thrown here.
        QVERIFY_THROWS_EXCEPTION(DecodeError, awaitTask(tray->_checkInternet())); // not stuck "checking"
    }

    void callsFromTheHost_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<ChannelValue>("argument");
        QTest::addColumn<QList<bool>>("opens");
        QTest::addColumn<int>("exitCount");
        QTest::newRow("open Settings") << "open" << ChannelValue(true) << QList<bool>{true} << 0;
        QTest::newRow("open Connection") << "open" << ChannelValue(false) << QList<bool>{false} << 0;
        QTest::newRow("open without a flag") << "open" << ChannelValue() << QList<bool>{false} << 0;
        QTest::newRow("open with a text") << "open" << ChannelValue(QStringLiteral("true")) << QList<bool>{false} << 0;
        // Just a boolean true opens Settings. The number 1, a text or no argument still opens the
        // window, but with false.
        QTest::newRow("open with a number") << "open" << ChannelValue(1) << QList<bool>{false} << 0;
        QTest::newRow("exit") << "exit" << ChannelValue() << QList<bool>{} << 1;
        // Method names are case-sensitive: "Open" is answered with success like the others, yet
        // neither callback runs.
        QTest::newRow("unknown method") << "Open" << ChannelValue(true) << QList<bool>{} << 0;
    }

    void callsFromTheHost()
    {
        QFETCH(QString, method);
        QFETCH(ChannelValue, argument);
        QFETCH(QList<bool>, opens);
        QFETCH(int, exitCount);
        tray->start();
        QCOMPARE(awaitTask(host->channel().invoke(method, argument)), MethodReply::success());
        QCOMPARE(opened, opens);
        QCOMPARE(exits, exitCount);
    }

    // The host's menu may be an update behind the model: only what the model offers now is passed on.
    void connectionCallsFromAnOlderMenu_data()
    {
        QTest::addColumn<TrayModelView>("view");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("passedOn");
        TrayModelView signedIn = idleView();
        // The view from idleView is signed out, as the last row relies on, so the sign-in has to
        // be added for connect to be on offer.
        signedIn.signedIn = true;
        TrayModelView connected = protectedView();
        connected.signedIn = true;
        QTest::newRow("connect offered") << signedIn << "connect" << QStringList{u"connect"_s};
        QTest::newRow("disconnect offered") << connected << "disconnect" << QStringList{u"disconnect"_s};
        QTest::newRow("connect once connected") << connected << "connect" << QStringList{};
        QTest::newRow("disconnect once idle") << signedIn << "disconnect" << QStringList{};
        QTest::newRow("connect signed out") << idleView() << "connect" << QStringList{};
    }

    void connectionCallsFromAnOlderMenu()
    {
        QFETCH(TrayModelView, view);
        QFETCH(QString, method);
        QFETCH(QStringList, passedOn);
        QStringList requests;
        tray->setConnectionHandler(
            [&requests](bool connect) { requests.append(connect ? u"connect"_s : u"disconnect"_s); });
        model->set(view);
        tray->start();
        // The host gets success whether or not the request is passed on, so the reply alone does
        // not tell it that a stale choice was dropped.
        QCOMPARE(awaitTask(host->channel().invoke(method, ChannelValue())), MethodReply::success());
        QCOMPARE(requests, passedOn);
    }

    void quitWaitsForTheHost()
    {
        tray->start();
        // There is no drain here: awaiting quit is itself enough for the call to reach the host,
        // behind the messages that start had queued.
        awaitTask(tray->quit());
        QCOMPARE(host->methods().last(), QStringLiteral("quit"));
    }

    void quitWithoutAnAnswerEndsQuietly_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // An empty reply is how a channel says that nobody implements the method.
        QTest::newRow("not implemented") << QByteArray();
        QTest::newRow("a reply that does not decode") << QByteArray::fromHex("07");
    }

    void quitWithoutAnAnswerEndsQuietly()
    {
        QFETCH(QByteArray, reply);
        messenger->host().setHandler(WindowsTray::channelName, [reply](QByteArray) { return reply; });
        // The test passes if this returns without throwing. The same undecodable byte makes
        // _checkInternet throw, but quitting must not be held up by it.
        awaitTask(tray->quit());
    }

    void nothingIsSentOrHandledAfterDispose()
    {
        host->internetReply = MethodReply::success(false);
        tray->start();
        drain();
        host->internetReply = MethodReply::success(true);
        // No drain follows until after dispose, so the reply of true comes back to a tray that is
        // already disposed. The last reading must then stay at the false received earlier.
        clock->advance(WindowsTray::internetPeriod); // a reading of true in flight
        tray->dispose();
        model->set(protectedView());
        drain();
        QCOMPARE(host->updates(), QStringList{"inactive"});
        QCOMPARE(tray->status().lastReading(), std::optional<bool>(false)); // the reading in flight was dropped
        QCOMPARE(clock->activeTimers(), 0);
        tick();
        // The two are the check from start and the one sent just before dispose; a whole further
        // period adds none.
        QCOMPARE(host->methods().count(QStringLiteral("internet")), 2);
        // Dispose also takes the tray's own handler off the channel, so the host is told
        // notImplemented instead of success.
        QCOMPARE(awaitTask(host->channel().invoke(QStringLiteral("open"), true)), MethodReply::notImplemented());
        QVERIFY(opened.isEmpty());
    }

    void deletedWhileACheckIsInFlight()
    {
        tray->start();
        // Deleted without a dispose call first. Both messages are already on their way and still
        // reach the host, and the reply to the internet call then finds no tray to return to.
        tray.reset();
        drain();
        QCOMPARE(host->methods(), (QStringList{"update", "internet"}));
    }
};

QTEST_GUILESS_MAIN(WindowsTrayTest)
#include "windows_tray_test.moc"
