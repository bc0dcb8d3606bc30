/*
 * Checks the device markings, the sign-out label and the removal question of the account screen
 * through plain function calls, without a window. The table-driven tests get their rows from the
 * slot with the same name ending in _data, build a fresh VpnModelState for the current row and
 * compare what the rule functions return with the expected columns. The removal question has one
 * fixed wording, so a single literal call covers it.
 */
#include "screens/account/account_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// Text that does not parse as a JSON array gives an empty array and no error, so a typo in a row
// shows up as missing devices.
QJsonArray records(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

class AccountRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deviceMarkings_data();
    void deviceMarkings();
    void signOutLabel_data();
    void signOutLabel();
    void removalQuestionNamesTheDevice();
};

void AccountRulesTest::deviceMarkings_data()
{
    QTest::addColumn<QJsonArray>("devices");
    QTest::addColumn<QVariant>("deviceId");
    QTest::addColumn<QStringList>("subtitles");
    QTest::addColumn<QList<bool>>("removable");

    // A null revoked_at (d1) and an absent one (d2) both leave the device registered, while the
    // timestamp on d3 marks it removed.
    const QJsonArray three = records(R"([
        {"id":"d1","name":"Laptop","public_key":"k1","revoked_at":null},
        {"id":"d2","name":"Desktop","public_key":"k2"},
        {"id":"d3","name":"Old phone","public_key":"k3","revoked_at":"2026-01-02T03:04:05Z"}])");
    QTest::newRow("this, another, removed")
        << three << QVariant(u"d1"_s) << QStringList{u"This device"_s, u"Registered"_s, u"Removed"_s}
        << QList<bool>{true, true, false};
    QTest::newRow("this device unknown") << three << QVariant()
                                         << QStringList{u"Registered"_s, u"Registered"_s, u"Removed"_s}
                                         << QList<bool>{true, true, false};
    // Removal outranks being the current device: d3 is this device here, yet it reads Removed and
    // not This device.
    QTest::newRow("this device removed is not removable again")
        << three << QVariant(u"d3"_s) << QStringList{u"Registered"_s, u"Registered"_s, u"Removed"_s}
        << QList<bool>{true, true, false};
    // The number 0 is a value and not null, so a rule that tested for a non-zero time would get
    // this row wrong.
    QTest::newRow("a removal time of zero still counts")
        << records(R"([{"id":"d1","name":"Laptop","revoked_at":0}])") << QVariant(u"d1"_s) << QStringList{u"Removed"_s}
        << QList<bool>{false};
    QTest::newRow("no devices") << QJsonArray() << QVariant(u"d1"_s) << QStringList{} << QList<bool>{};
}

void AccountRulesTest::deviceMarkings()
{
    QFETCH(QJsonArray, devices);
    QFETCH(QVariant, deviceId);
    QFETCH(QStringList, subtitles);
    QFETCH(QList<bool>, removable);
    VpnModelState state;
    state.devices = devices;
    // An invalid QVariant leaves the optional deviceId unset, which is how a row says that this
    // device is unknown.
    if (deviceId.isValid())
        state.deviceId = deviceId.toString();

    const QList<DeviceRow> rows = deviceRows(state);
    QStringList gotSubtitles;
    QList<bool> gotRemovable;
    for (const DeviceRow &row : rows) {
        gotSubtitles << row.subtitle;
        gotRemovable << row.removable;
    }
    QCOMPARE(gotSubtitles, subtitles);
    QCOMPARE(gotRemovable, removable);
    // A failed comparison above returns at once, so the row count already matches the table here
    // and devices can be indexed with i. The rows have to keep the order of the list.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].id, devices[i].toObject().value("id"_L1).toString());
        QCOMPARE(rows[i].name, devices[i].toObject().value("name"_L1).toString());
    }
}

void AccountRulesTest::signOutLabel_data()
{
    QTest::addColumn<bool>("tunnelUp");
    QTest::addColumn<bool>("tunnelWanted");
    QTest::addColumn<QVariant>("splitProtection");
    QTest::addColumn<QString>("label");
    const QString both = u"Disconnect and sign out"_s;
    // One of the three conditions is enough for the longer label, and unknown split protection
    // counts as off.
    QTest::newRow("nothing in place") << false << false << QVariant(false) << u"Sign out"_s;
    QTest::newRow("split protection unknown") << false << false << QVariant() << u"Sign out"_s;
    QTest::newRow("tunnel up") << true << false << QVariant(false) << both;
    QTest::newRow("tunnel wanted") << false << true << QVariant(false) << both;
    QTest::newRow("split protection on") << false << false << QVariant(true) << both;
}

void AccountRulesTest::signOutLabel()
{
    QFETCH(bool, tunnelUp);
    QFETCH(bool, tunnelWanted);
    QFETCH(QVariant, splitProtection);
    VpnModelState state;
    state.tunnelUp = tunnelUp;
    state.tunnelWanted = tunnelWanted;
    if (splitProtection.isValid())
        state.splitProtection = splitProtection.toBool();
    // QTEST fetches the expected label from the table itself. The kavri:: prefix is needed because
    // the slot of the same name hides the function.
    QTEST(kavri::signOutLabel(state), "label");
}

void AccountRulesTest::removalQuestionNamesTheDevice()
{
    QCOMPARE(removeDeviceQuestion(u"Work laptop"_s),
             u"Remove Work laptop from your account? Its VPN access will be revoked."_s);
}

QTEST_GUILESS_MAIN(AccountRulesTest)
#include "account_rules_test.moc"
