/*
 * Runs the account service as a child process and checks its HTTP answers, from sign-in through
 * devices, assignments and gateway switches to usage and the portal page. Most tests share one
 * process: init() resets it, sets the polls to zero and signs in, and the helpers send m_token as
 * the session with each request. A test changes who is asking by changing m_token. Tests that need
 * their own options, a state folder or a restart start further fixtures, which init() does not
 * touch.
 */
#include "account_service_fixture.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::test::AccountServiceFixture;
using kavri::test::RawAnswer;

namespace {

const QString email = u"ben@example.test"_s;
// Two different keys of valid form. The second serves as another device's key and, in the gateway
// options, as a gateway's key.
const QString validKey = u"vjfRKuxPxBtcNc5HbEAj/lusH0UzyXV1kIi4sLGCrBs="_s;
const QString otherKey = u"qAL+Ve+ifLhJ9ZQ20Rr0PIRUlypkcsnMWCPaSddjM68="_s;

} // namespace

class AccountServiceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountServiceFixture> m_service;
    // The session cookie sent by get() and post(). Cleared, it makes the requests those of a
    // browser that is not signed in.
    QString m_token;

    RawAnswer get(const QString &path) { return m_service->send(u"GET"_s, path, std::nullopt, m_token); }
    RawAnswer post(const QString &path, const QJsonObject &body)
    {
        return m_service->send(u"POST"_s, path, body, m_token);
    }
    // Gives the new device's id, or an empty string when the service refuses, because missing JSON
    // members read as empty. A caller that cares about the refusal has to look at the status
    // through post() instead.
    QString registerDevice(const QString &key = validKey)
    {
        const RawAnswer answer = post(u"/v1/devices"_s, {{u"public_key"_s, key}, {u"name"_s, u"laptop"_s}});
        return answer.json().value(u"device"_s).toObject().value(u"id"_s).toString();
    }
    // Asks for an assignment in a region. The "switch" member is sent only when given, since its
    // presence turns the request into a step of a switch: "preview" prepares it and "commit"
    // carries it out.
    RawAnswer connect(const QString &device, const QString &region, const QString &switching = {})
    {
        QJsonObject body{{u"device_id"_s, device}, {u"region"_s, region}};
        if (!switching.isEmpty())
            body.insert(u"switch"_s, switching);
        return post(u"/v1/connections"_s, body);
    }

private Q_SLOTS:
    void initTestCase() { m_service = std::make_unique<AccountServiceFixture>(); }
    // With zero polls the first connect() is answered with a finished assignment, which the switch
    // test relies on. A test that wants to see the pending answers sets its own number afterwards.
    void init()
    {
        m_service->reset();
        m_service->scenario({{u"assignment_polls"_s, 0}});
        m_token = m_service->signIn(email);
    }

    void signInWithAOneTimeCode()
    {
        // Drops the session that init() made, so that the code alone has to sign the user in.
        m_token.clear();
        const QString challenge = post(u"/v1/auth/otp/request"_s, {{u"email"_s, u"  cy@example.test "_s}})
                                      .json()
                                      .value(u"challenge_id"_s)
                                      .toString();
        // The address was sent with spaces around it, yet the code is looked up under the trimmed
        // one.
        const QString code = m_service->codeFor(u"cy@example.test"_s);
        QVERIFY(m_service->process().output().contains(("code for cy@example.test: " + code).toUtf8()));

        // One wrong attempt must not use up the challenge: the same challenge is answered with 200
        // when the right code follows.
        const RawAnswer wrong =
            post(u"/v1/auth/otp/verify"_s, {{u"challenge_id"_s, challenge}, {u"code"_s, u"000000x"_s}});
        QCOMPARE(wrong.status, 400);
        QVERIFY(!wrong.sessionCookie());
        const RawAnswer right = post(u"/v1/auth/otp/verify"_s, {{u"challenge_id"_s, challenge}, {u"code"_s, code}});
        QCOMPARE(right.status, 200);
        QVERIFY(right.sessionCookie());
        // The code is printed for the developer to read, but the session cookie it leads to must
        // stay out of the output.
        QVERIFY(!m_service->process().output().contains(right.sessionCookie()->toUtf8()));
        // A code works once; the same pair that just signed in is refused the second time.
        const RawAnswer reused = post(u"/v1/auth/otp/verify"_s, {{u"challenge_id"_s, challenge}, {u"code"_s, code}});
        QCOMPARE(reused.status, 400);

        m_token = *right.sessionCookie();
        QCOMPARE(get(u"/v1/me"_s).json().value(u"account"_s).toObject().value(u"email"_s).toString(),
                 u"cy@example.test"_s);
    }

    void expireCodesOnTheServiceClock()
    {
        const QString challenge =
            post(u"/v1/auth/otp/request"_s, {{u"email"_s, email}}).json().value(u"challenge_id"_s).toString();
        const QString code = m_service->codeFor(email);
        // Moves the service's own clock on instead of waiting. The code has to be dead 601 seconds
        // after it was issued, so a longer lifetime would fail the next line.
        m_service->send(u"POST"_s, u"/dev/clock"_s, QJsonObject{{u"advance_seconds"_s, 601}});
        QCOMPARE(post(u"/v1/auth/otp/verify"_s, {{u"challenge_id"_s, challenge}, {u"code"_s, code}}).status, 400);
    }

    void answer401OnceTheSessionEnded()
    {
        QCOMPARE(get(u"/v1/me"_s).status, 200);
        m_service->scenario({{u"end_sessions"_s, true}});
        const RawAnswer ended = get(u"/v1/me"_s);
        QCOMPARE(ended.status, 401);
        QVERIFY(ended.json().value(u"error"_s).isString());
        // Kept apart from m_token at first, so that the next request still carries the ended
        // cookie. This shows that a fresh sign-in for the same account does not revive the old
        // session.
        const QString next = m_service->signIn(email);
        QCOMPARE(post(u"/v1/auth/logout"_s, {}).status, 401); // the old cookie stays dead
        m_token = next;
        QCOMPARE(post(u"/v1/auth/logout"_s, {}).status, 200);
        // Signing out ends the session on the service, so the cookie that worked for the logout
        // itself is refused right after it.
        QCOMPARE(get(u"/v1/me"_s).status, 401);
    }

    void renewTheSessionCookie()
    {
        m_service->scenario({{u"renew_sessions"_s, true}});
        // The new cookie arrives with the answer to an ordinary request, here the device list, so
        // a client has to look for one on answers other than the sign-in.
        const auto renewed = get(u"/v1/devices"_s).sessionCookie();
        QVERIFY(renewed && *renewed != m_token);
        QCOMPARE(get(u"/v1/me"_s).status, 200); // the old cookie keeps working for a grace period
        m_token = *renewed;
        QCOMPARE(get(u"/v1/me"_s).status, 200);
    }

    // Goes through a device's life with room for only one: registering, meeting the limit, and
    // removal. The order matters, because each status depends on what the steps before it left
    // behind.
    void keepADeviceListWithLimitAndRevoke()
    {
        m_service->scenario({{u"device_limit"_s, 1}});
        const QString device = registerDevice();
        // The limit is already reached here, so this also shows that registering a known key again
        // gives back the old id and does not count as a second device.
        QCOMPARE(registerDevice(), device); // the same key registers once
        const RawAnswer second = post(u"/v1/devices"_s, {{u"public_key"_s, otherKey}, {u"name"_s, u"phone"_s}});
        QCOMPARE(second.status, 403);
        QVERIFY(second.json().value(u"error"_s).toString().contains(u"limit"_s));
        // The account is still at its limit, but the answer is 400 and not 403: a malformed key is
        // reported as such before the limit comes into play.
        QCOMPARE(post(u"/v1/devices"_s, {{u"public_key"_s, u"short"_s}}).status, 400);

        QCOMPARE(m_service->send(u"DELETE"_s, u"/v1/devices/"_s + device, std::nullopt, m_token).status, 200);
        // Removal does not delete the entry. It stays in the list with a numeric revoked_at, so a
        // client has to check that member before it treats a listed device as usable.
        const QJsonObject listed = get(u"/v1/devices"_s).json().value(u"devices"_s).toArray().first().toObject();
        QVERIFY(listed.value(u"revoked_at"_s).isDouble());
        QCOMPARE(
            get(u"/v1/usage?device_id="_s + device).json().value(u"device"_s).toObject().value(u"status"_s).toString(),
            u"revoked"_s);
        QCOMPARE(connect(device, u"ap-southeast-1"_s).status, 403);
        QCOMPARE(post(u"/v1/devices"_s, {{u"public_key"_s, validKey}}).status, 403); // a removed key stays removed
        // The key that met the limit above is accepted now: a revoked device no longer takes up a
        // place.
        QCOMPARE(registerDevice(otherKey).isEmpty(), false);
    }

    void authorizeAnAssignmentAfterPolls()
    {
        // Two polls mean two pending answers, and the third identical request brings the
        // authorized record. A client gets there by repeating the same request.
        m_service->scenario({{u"assignment_polls"_s, 2}});
        const QString device = registerDevice();
        QCOMPARE(connect(device, u"ap-southeast-1"_s).json().value(u"status"_s).toString(), u"pending"_s);
        QCOMPARE(connect(device, u"ap-southeast-1"_s).json().value(u"status"_s).toString(), u"pending"_s);
        const QJsonObject record = connect(device, u"ap-southeast-1"_s).json();
        QCOMPARE(record.value(u"status"_s).toString(), u"authorized"_s);
        QCOMPARE(record.value(u"region"_s).toString(), u"ap-southeast-1"_s);
        QCOMPARE(record.value(u"device_id"_s).toString(), device);
        QCOMPARE(record.value(u"address"_s).toString(), u"127.77.0.2/32"_s);
        QVERIFY(record.value(u"endpoint"_s).toString().startsWith(u"203.0.113."_s));
        QVERIFY(record.value(u"endpoint"_s).toString().endsWith(u":51820"_s));
        // The key travels as base64 text; decoded it has to be exactly 32 bytes long.
        QCOMPARE(QByteArray::fromBase64(record.value(u"gateway_public_key"_s).toString().toLatin1()).size(), 32);
        QCOMPARE(record.value(u"allowed_ips"_s).toString(), u"0.0.0.0/0"_s);
        QVERIFY(record.value(u"expires"_s).isDouble());
        QVERIFY(record.value(u"session_id"_s).isString());

        // Without a region the request only reads the device's current connection. The whole
        // record is compared, so reading must not change the session id or the expiry.
        QCOMPARE(post(u"/v1/connections"_s, {{u"device_id"_s, device}}).json(), record);
        const QJsonObject usage = get(u"/v1/usage?device_id="_s + device).json();
        QCOMPARE(usage.value(u"device"_s).toObject().value(u"region"_s).toString(), u"ap-southeast-1"_s);
        QCOMPARE(usage.value(u"device"_s).toObject().value(u"status"_s).toString(), u"active"_s);

        // A connection is ended by its session id, not by the device. The second attempt finds no
        // such session and gets 404, and the device then reads as having none.
        const QString end = u"/v1/connections/"_s + record.value(u"session_id"_s).toString() + u"/end"_s;
        QCOMPARE(post(end, {}).status, 200);
        QCOMPARE(post(end, {}).status, 404);
        QCOMPARE(post(u"/v1/connections"_s, {{u"device_id"_s, device}}).json().value(u"status"_s).toString(),
                 u"none"_s);
    }

    void listGatewaysAndRefuseAnUnavailableOne()
    {
        const QJsonObject answer = get(u"/v1/gateways"_s).json();
        QCOMPARE(answer.value(u"switch_supported"_s).toBool(), true);
        const QJsonArray gateways = answer.value(u"gateways"_s).toArray();
        QVERIFY(gateways.size() >= 3);
        QCOMPARE(gateways.first().toObject().value(u"id"_s).toString(), u"ap-southeast-1"_s);
        QCOMPARE(gateways.first().toObject().value(u"name"_s).toString(), u"Singapore"_s);
        // Takes whichever gateway the service marks as unavailable, so the test does not depend on
        // a certain region. A missing "available" member would count as unavailable too.
        const auto unavailable = std::find_if(gateways.begin(), gateways.end(), [](const QJsonValue &g) {
            return !g.toObject().value(u"available"_s).toBool();
        });
        // Has to come before the next line, which dereferences the iterator.
        QVERIFY(unavailable != gateways.end());
        QCOMPARE(connect(registerDevice(), unavailable->toObject().value(u"id"_s).toString()).status, 409);
    }

    void switchARunningConnection()
    {
        // The switch is tried in the wrong order first: a preview needs a running connection and a
        // commit needs a preview, and both are answered with 409 otherwise.
        const QString device = registerDevice();
        QCOMPARE(connect(device, u"eu-central-1"_s, u"preview"_s).status, 409); // nothing runs yet
        connect(device, u"ap-southeast-1"_s);
        QCOMPARE(connect(device, u"eu-central-1"_s, u"commit"_s).status, 409); // nothing prepared
        const QJsonObject preview = connect(device, u"eu-central-1"_s, u"preview"_s).json();
        QCOMPARE(preview.value(u"status"_s).toString(), u"ready_to_switch"_s);
        QCOMPARE(preview.value(u"region"_s).toString(), u"eu-central-1"_s);
        const QJsonObject commit = connect(device, u"eu-central-1"_s, u"commit"_s).json();
        QCOMPARE(commit.value(u"status"_s).toString(), u"switching"_s);
        // The session id was handed out with the preview, and after the commit it is the id of the
        // running connection. A client can therefore prepare the new tunnel before it commits.
        QCOMPARE(post(u"/v1/connections"_s, {{u"device_id"_s, device}}).json().value(u"session_id"_s),
                 preview.value(u"session_id"_s));

        // Turned off, switching has to vanish in both places: the gateway list says so, and a
        // preview is refused even though a connection is running.
        m_service->scenario({{u"switch_supported"_s, false}});
        QCOMPARE(get(u"/v1/gateways"_s).json().value(u"switch_supported"_s).toBool(), false);
        QCOMPARE(connect(device, u"us-east-1"_s, u"preview"_s).status, 409);
    }

    void refuseAssignmentsOnceAccessEnded_data()
    {
        // The scenario column is used as the name of the switch to set, and the status column is
        // expected both in the usage answer and inside the text of the refusal.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("status");
        QTest::newRow("allowance used up") << u"exhausted"_s << u"exhausted"_s;
        QTest::newRow("access expired") << u"expired"_s << u"expired"_s;
    }
    void refuseAssignmentsOnceAccessEnded()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, status);
        // Registered while access is still good, so that the usage request has a device to report
        // on and the 403 below is about the assignment.
        const QString device = registerDevice();
        m_service->scenario({{scenario, true}});
        QCOMPARE(
            get(u"/v1/usage?device_id="_s + device).json().value(u"device"_s).toObject().value(u"status"_s).toString(),
            status);
        const RawAnswer refused = connect(device, u"ap-southeast-1"_s);
        QCOMPARE(refused.status, 403);
        QVERIFY(refused.json().value(u"error"_s).toString().contains(status));
    }

    void overrideOneEndpointForSomeAnswers()
    {
        // Overrides the gateways endpoint for one answer: the first request gets the given status
        // and error text, the second the real list again.
        m_service->scenario(
            {{u"endpoints"_s,
              QJsonObject{
                  {u"gateways"_s, QJsonObject{{u"status"_s, 500}, {u"error"_s, u"Down."_s}, {u"times"_s, 1}}}}}});
        const RawAnswer failed = get(u"/v1/gateways"_s);
        QCOMPARE(failed.status, 500);
        QCOMPARE(failed.json().value(u"error"_s).toString(), u"Down."_s);
        QCOMPARE(get(u"/v1/gateways"_s).status, 200);
    }

    void keepAccountsAcrossRestarts()
    {
        kavri::test::TempFolder state;
        QString token;
        QString device;
        {
            // The inner block ends the first service before the second starts on the same folder,
            // so whatever the second knows has to come from the saved state. The old cookie must
            // still work there, without another sign-in.
            AccountServiceFixture first({}, true, state.path());
            token = first.signIn(email);
            device = first.send(u"POST"_s, u"/v1/devices"_s, QJsonObject{{u"public_key"_s, validKey}}, token)
                         .json()
                         .value(u"device"_s)
                         .toObject()
                         .value(u"id"_s)
                         .toString();
        }
        AccountServiceFixture second({}, true, state.path());
        const QJsonArray devices =
            second.send(u"GET"_s, u"/v1/devices"_s, std::nullopt, token).json().value(u"devices"_s).toArray();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().toObject().value(u"id"_s).toString(), device);
        QFile saved(state.filePath(u"world.json"_s));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(!saved.readAll().contains(token.toLatin1())); // only a hash of the cookie is kept
    }

    void handOutConfiguredGatewaysAndPublishPeers()
    {
        kavri::test::TempFolder folder;
        const QString peers = folder.filePath(u"peers.conf"_s);
        // Gives one region its own endpoint and key and another its own tunnel address. What an
        // option does not name for a region keeps its default, which the two assignments below
        // compare.
        AccountServiceFixture world(
            {u"--tunnel-address"_s, u"192.0.2.130"_s, u"--assignment-polls"_s, u"0"_s, u"--gateway-endpoint"_s,
             u"ap-southeast-1=198.51.100.2:51820"_s, u"--gateway-public-key"_s, u"ap-southeast-1="_s + otherKey,
             u"--gateway-tunnel-address"_s, u"eu-central-1=192.0.2.194"_s, u"--peers-file"_s, peers});
        const QString token = world.signIn(email);
        const auto send = [&](const QString &method, const QString &path, const std::optional<QJsonObject> &body) {
            return world.send(method, path, body, token);
        };
        // The text "(none)" tells a file that is missing from one that is empty: the service has
        // to create the file at start, before there is any peer.
        const auto peersText = [&peers] {
            QFile file(peers);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };
        QCOMPARE(peersText(), QByteArray());

        const QString device = send(u"POST"_s, u"/v1/devices"_s, QJsonObject{{u"public_key"_s, validKey}})
                                   .json()
                                   .value(u"device"_s)
                                   .toObject()
                                   .value(u"id"_s)
                                   .toString();
        // Registering is enough to become a peer, before any connection is asked for. The address
        // is the one from --tunnel-address, as a single host.
        QCOMPARE(peersText(), "[Peer]\nPublicKey = " + validKey.toLatin1() + "\nAllowedIPs = 192.0.2.130/32\n\n");

        const QJsonObject assigned = send(u"POST"_s, u"/v1/connections"_s,
                                          QJsonObject{{u"device_id"_s, device}, {u"region"_s, u"ap-southeast-1"_s}})
                                         .json();
        QCOMPARE(assigned.value(u"endpoint"_s).toString(), u"198.51.100.2:51820"_s);
        QCOMPARE(assigned.value(u"gateway_public_key"_s).toString(), otherKey);
        QCOMPARE(assigned.value(u"address"_s).toString(), u"192.0.2.130/32"_s);
        const QJsonObject other = send(u"POST"_s, u"/v1/connections"_s,
                                       QJsonObject{{u"device_id"_s, device}, {u"region"_s, u"eu-central-1"_s}})
                                      .json();
        // Only the tunnel address was set for this region, so the endpoint is the built-in one.
        QCOMPARE(other.value(u"endpoint"_s).toString(), u"203.0.113.20:51820"_s);
        QCOMPARE(other.value(u"address"_s).toString(), u"192.0.2.194/32"_s); // that gateway's own tunnel network

        QCOMPARE(send(u"DELETE"_s, u"/v1/devices/"_s + device, std::nullopt).status, 200);
        QCOMPARE(peersText(), QByteArray()); // a removed device is no peer any more
    }

    void countTheSimulatedTunnelsBytesAsUsage()
    {
        kavri::test::TempFolder tunnel;
        // The test plays the tunnel's part: it writes state.json into the folder that the service
        // is told to read.
        AccountServiceFixture world({u"--assignment-polls"_s, u"0"_s, u"--tunnel-state"_s, tunnel.path()});
        const QString token = world.signIn(email);
        const QString device = world.send(u"POST"_s, u"/v1/devices"_s, QJsonObject{{u"public_key"_s, validKey}}, token)
                                   .json()
                                   .value(u"device"_s)
                                   .toObject()
                                   .value(u"id"_s)
                                   .toString();
        // Asks for the usage and gives the pair of the device's and the account's bytes. Asking is
        // also what makes the service look at the tunnel's state, so the number of calls matters
        // to the test.
        const auto used = [&] {
            const QJsonObject usage =
                world.send(u"GET"_s, u"/v1/usage?device_id="_s + device, std::nullopt, token).json();
            return std::pair{usage.value(u"device"_s).toObject().value(u"used"_s).toDouble(),
                             usage.value(u"account"_s).toObject().value(u"used"_s).toDouble()};
        };
        // Writes a tunnel that has been up for ten seconds, replacing the one before. The instance
        // name tells one run from the next, and the file is closed on leaving the lambda, so the
        // text is on disk before used() asks for it.
        const auto runTunnel = [&](const QString &instance, const QString &endpointHost) {
            QFile state(tunnel.filePath(u"state.json"_s));
            QVERIFY(state.open(QIODevice::WriteOnly));
            const QJsonObject profile{
                {u"address"_s, u"127.77.0.2"_s}, {u"endpointHost"_s, endpointHost}, {u"endpointPort"_s, 51820}};
            state.write(QJsonDocument(QJsonObject{{u"up"_s, true},
                                                  {u"instance"_s, instance},
                                                  {u"profile"_s, profile},
                                                  {u"upSince"_s, QDateTime::currentMSecsSinceEpoch() - 10'000}})
                            .toJson());
        };

        runTunnel(u"before-the-assignment"_s, u"203.0.113.10"_s);
        QCOMPARE(used(), std::pair(0.0, 0.0)); // no assignment runs there: nobody's usage

        QCOMPARE(world
                     .send(u"POST"_s, u"/v1/connections"_s,
                           QJsonObject{{u"device_id"_s, device}, {u"region"_s, u"ap-southeast-1"_s}}, token)
                     .status,
                 200);
        // Same gateway address as before, but now the device is assigned there, so the new run's
        // ten seconds count in full: 10,000 ms at 150 bytes each make at least 1,500,000 bytes.
        runTunnel(u"first"_s, u"203.0.113.10"_s);
        const auto [first, firstAccount] = used();
        QVERIFY2(first >= 10'000 * 150, QByteArray::number(first)); // ten seconds of the tunnel's pace
        QCOMPARE(firstAccount, first);
        QTest::qWait(50);
        const double later = used().first;
        QVERIFY(later > first);
        // Counting the first ten seconds again would nearly double the figure. A tenth more leaves
        // room for about one further second at the same pace, well above the 50 ms waited.
        QVERIFY2(later < first * 1.1, QByteArray::number(later)); // counted once, not again in full

        runTunnel(u"elsewhere"_s, u"203.0.113.20"_s); // a gateway this device is not assigned
        // The total has to stay exactly at the last reading: neither the new run's ten seconds nor
        // a rest of the old run may be added.
        QCOMPARE(used().first, later);
    }

    void listTheAccountsSessionsAndDevicesOnThePortalPage()
    {
        // The name carries a tag, an ampersand and quotes, so the page can show it correctly only
        // by escaping all of them. The curly apostrophe also checks that the text survives as
        // UTF-8.
        const QString device =
            post(u"/v1/devices"_s, {{u"public_key"_s, validKey}, {u"name"_s, u"<b>Ben’s</b> & \"laptop\""_s}})
                .json()
                .value(u"device"_s)
                .toObject()
                .value(u"id"_s)
                .toString();
        QVERIFY(!device.isEmpty());
        const RawAnswer page = get(u"/"_s);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.headers.value("content-type").value(0), "text/html; charset=utf-8");
        const QString html = QString::fromUtf8(page.body);
        QVERIFY2(html.contains(u"&lt;b&gt;Ben’s&lt;/b&gt; &amp; &quot;laptop&quot;"_s), qPrintable(html));
        QVERIFY(!html.contains(u"<b>"_s));
        QVERIFY(html.contains(u"Signed in as <strong>"_s + email));
        QVERIFY(html.contains(u"Active (this browser)"_s));

        // The same address without a session must give a page that says so and does not show the
        // account's email.
        m_token.clear();
        const QString anonymous = QString::fromUtf8(get(u"/"_s).body);
        QVERIFY(anonymous.contains(u"This browser is not signed in."_s));
        QVERIFY(!anonymous.contains(email));
    }

    void refuseMalformedGatewayOptions_data()
    {
        // Each row is one option whose region or value is malformed. A port has to fit in 16 bits,
        // so 70000 is out of range, and an interface is named as namespace/name, where the 16
        // letters are one more than Linux allows.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown region") << QStringList{u"--gateway-endpoint"_s, u"mars-1=198.51.100.2:51820"_s};
        QTest::newRow("no region") << QStringList{u"--gateway-endpoint"_s, u"198.51.100.2:51820"_s};
        QTest::newRow("endpoint without port")
            << QStringList{u"--gateway-endpoint"_s, u"ap-southeast-1=198.51.100.2"_s};
        QTest::newRow("endpoint by name")
            << QStringList{u"--gateway-endpoint"_s, u"ap-southeast-1=gateway.test:51820"_s};
        QTest::newRow("port out of range")
            << QStringList{u"--gateway-endpoint"_s, u"ap-southeast-1=198.51.100.2:70000"_s};
        QTest::newRow("short key") << QStringList{u"--gateway-public-key"_s, u"ap-southeast-1=c2hvcnQ="_s};
        QTest::newRow("key with a line break")
            << QStringList{u"--gateway-public-key"_s, u"ap-southeast-1="_s + validKey + u"\n"_s};
        QTest::newRow("tunnel address by name")
            << QStringList{u"--gateway-tunnel-address"_s, u"ap-southeast-1=gateway.test"_s};
        QTest::newRow("interface without its namespace")
            << QStringList{u"--gateway-interface"_s, u"ap-southeast-1=kv1a"_s};
        QTest::newRow("namespace read as an option")
            << QStringList{u"--gateway-interface"_s, u"ap-southeast-1=-all/kv1a"_s};
        QTest::newRow("interface as a path") << QStringList{u"--gateway-interface"_s, u"ap-southeast-1=kv1g/../kv1a"_s};
        QTest::newRow("interface name too long")
            << QStringList{u"--gateway-interface"_s, u"ap-southeast-1=kv1g/abcdefghijklmnop"_s};
        QTest::newRow("interface with a space")
            << QStringList{u"--gateway-interface"_s, u"ap-southeast-1=kv1g/kv1a peer"_s};
    }
    void refuseMalformedGatewayOptions()
    {
        QFETCH(QStringList, arguments);
        // Started directly and not through the fixture, because the program is expected to end by
        // itself. The error has to name a gateway option, and the service must not have begun to
        // listen.
        const auto result = kavri::test::runChild(kavri::test::runtimeDir() + u"/kavri-account-service"_s,
                                                  QStringList{u"--port"_s, u"0"_s} + arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.standardError.contains("--gateway-"));
        QVERIFY(!result.standardOutput.contains("listening"));
    }

    void serveDevControlsOnlyWhenAsked()
    {
        // The second argument leaves the development controls out. Both requests then get 404 like
        // any unknown path, so nobody can end sessions through the scenario address.
        AccountServiceFixture production({}, false);
        QCOMPARE(production.send(u"GET"_s, u"/dev/stats"_s).status, 404);
        QCOMPARE(production.send(u"POST"_s, u"/dev/scenario"_s, QJsonObject{{u"end_sessions"_s, true}}).status, 404);
    }
};

QTEST_GUILESS_MAIN(AccountServiceTest)
#include "account_service_test.moc"
