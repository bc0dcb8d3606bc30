/*
 * Runs the account storage functions against a client that gives a canned answer, so no service or
 * network is involved. Each table row names a function, the answer it gets, the request it must
 * make, and either the value it must return or that it must throw TypeError. The functions return
 * different task types, so small lambdas bring them to one signature that a table column can hold.
 * The app list has a table of its own because its result is an array.
 */
#include "account/account_storage.h"
#include "await.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::AccountClient;
using kavri::test::awaitTask;

namespace {

// Answers every action with one fixed object and remembers what it was asked.
class AnsweringClient : public AccountClient
{
public:
    // The base class needs an origin, but the overridden store never uses it.
    explicit AnsweringClient(QJsonObject answer)
        : AccountClient({}, u"https://127.0.0.1:1"_s), m_answer(std::move(answer))
    {}
    QCoro::Task<QJsonObject> store(QString action, QString input) override
    {
        // Action and input are joined by one space even when the input is empty, which is why the
        // tables expect "Load " with a space at the end.
        asked = action + u' ' + input;
        co_return m_answer;
    }
    QString asked;

private:
    QJsonObject m_answer;
};

using Reader = std::function<QCoro::Task<std::optional<QString>>(AccountClient *)>;

// Wraps a text that must be present, so the result has a value whenever the task succeeds; a
// TypeError passes through the co_await. The task is taken by value so that it lives in this
// coroutine's frame.
QCoro::Task<std::optional<QString>> asOptional(QCoro::Task<QString> task)
{
    co_return co_await std::move(task);
}

} // namespace

// Lets QtTest store a Reader in a column and fetch it again. The macro has to stand at global
// scope.
Q_DECLARE_METATYPE(Reader)

class AccountStorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readTheAnswers_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("typeError");
        // Null and empty differ here: a null text expects no value, an empty one would expect a
        // value that is empty.
        QTest::addColumn<QString>("value"); // null: none
        const Reader token = [](AccountClient *c) { return asOptional(kavri::storage::loadToken(c)); };
        const Reader key = [](AccountClient *c) { return asOptional(kavri::storage::publicKey(c, u"acc_1"_s)); };
        const Reader fresh = [](AccountClient *c) { return asOptional(kavri::storage::newKey(c, u"acc_1"_s)); };
        const Reader path = [](AccountClient *c) { return asOptional(kavri::storage::prepare(c, {{u"a"_s, 1}})); };
        // These two already return an optional, since for them a missing field is a valid answer.
        const Reader bypass = [](AccountClient *c) { return kavri::storage::loadBypass(c); };
        const Reader apps = [](AccountClient *c) { return kavri::storage::loadApplications(c); };
        QTest::newRow("token") << token << QJsonObject{{u"token"_s, u"t"_s}} << u"Load "_s << false << u"t"_s;
        // A missing token is an error, unlike the missing networks and selection further down.
        QTest::newRow("token missing") << token << QJsonObject{} << u"Load "_s << true << QString();
        QTest::newRow("key") << key << QJsonObject{{u"public_key"_s, u"k"_s}} << u"PublicKey acc_1"_s << false
                             << u"k"_s;
        // A number must be refused, not quietly read as an empty text.
        QTest::newRow("key not text") << key << QJsonObject{{u"public_key"_s, 5}} << u"PublicKey acc_1"_s << true
                                      << QString();
        QTest::newRow("new key missing") << fresh << QJsonObject{} << u"NewKey acc_1"_s << true << QString();
        // The profile goes to the client as compact JSON, without spaces.
        QTest::newRow("profile path") << path << QJsonObject{{u"path"_s, u"/p"_s}} << u"Prepare {\"a\":1}"_s << false
                                      << u"/p"_s;
        QTest::newRow("networks absent") << bypass << QJsonObject{} << u"LoadBypass "_s << false << QString();
        // An explicit null means the same as a missing field; the next row shows that another type
        // does not.
        QTest::newRow("networks null") << bypass << QJsonObject{{u"networks"_s, QJsonValue::Null}} << u"LoadBypass "_s
                                       << false << QString();
        QTest::newRow("networks not text")
            << bypass << QJsonObject{{u"networks"_s, 5}} << u"LoadBypass "_s << true << QString();
        QTest::newRow("selection") << apps << QJsonObject{{u"selection"_s, u"e30="_s}} << u"LoadApplications "_s
                                   << false << u"e30="_s;
        QTest::newRow("selection absent") << apps << QJsonObject{} << u"LoadApplications "_s << false << QString();
    }
    void readTheAnswers()
    {
        QFETCH(Reader, read);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, asked);
        QFETCH(bool, typeError);
        QFETCH(QString, value);
        AnsweringClient client(answer);
        if (typeError) {
            QVERIFY_THROWS_EXCEPTION(kavri::TypeError, awaitTask(read(&client)));
        } else {
            const std::optional<QString> read_ = awaitTask(read(&client));
            // Presence is compared first, because value_or would make a missing value equal to an
            // empty one.
            QCOMPARE(read_.has_value(), !value.isNull());
            QCOMPARE(read_.value_or(QString()), value);
        }
        // Checked after a TypeError too: the request must have been right even when its answer is
        // refused.
        QCOMPARE(client.asked, asked);
    }

    void checkTheAppList_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("typeError");
        QTest::newRow("apps") << QJsonObject{{u"apps"_s,
                                              QJsonArray{QJsonObject{{u"name"_s, u"A"_s}, {u"path"_s, u"/a"_s}}}}}
                              << false;
        QTest::newRow("no list") << QJsonObject{} << true;
        // The entry itself is valid; only the array around it is missing.
        QTest::newRow("apps not a list") << QJsonObject{{u"apps"_s,
                                                         QJsonObject{{u"name"_s, u"A"_s}, {u"path"_s, u"/a"_s}}}}
                                         << true;
        // One bad entry fails the whole list; it is not skipped.
        QTest::newRow("name not a text") << QJsonObject{{u"apps"_s,
                                                         QJsonArray{QJsonObject{{u"name"_s, 7}, {u"path"_s, u"/a"_s}}}}}
                                         << true;
        QTest::newRow("app without path")
            << QJsonObject{{u"apps"_s, QJsonArray{QJsonObject{{u"name"_s, u"A"_s}}}}} << true;
        QTest::newRow("app not an object") << QJsonObject{{u"apps"_s, QJsonArray{u"A"_s}}} << true;
    }
    void checkTheAppList()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, typeError);
        AnsweringClient client(answer);
        // A valid list must come back equal to the array in the answer, with nothing dropped or
        // reordered.
        if (typeError)
            QVERIFY_THROWS_EXCEPTION(kavri::TypeError, awaitTask(kavri::storage::listInstalledApps(&client)));
        else
            QCOMPARE(awaitTask(kavri::storage::listInstalledApps(&client)), answer.value(u"apps"_s).toArray());
    }
};

QTEST_GUILESS_MAIN(AccountStorageTest)
#include "account_storage_test.moc"
