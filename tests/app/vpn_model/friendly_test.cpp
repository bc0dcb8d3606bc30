/*
 * Checks which sentence a failure becomes for the user. Each row stores an error as an exception
 * pointer, and friendly() has to choose by the error's type; for account errors the words in the
 * message and the status code count too. Some messages pass through as they are, while connection
 * trouble and unforeseen errors get fixed sentences.
 */
#include "core/errors.h"
#include "vpn_model/friendly.h"

#include <QTest>

#include <stdexcept>

using namespace kavri;
using namespace Qt::StringLiterals;

namespace {
const QString accessEnded = u"Your VPN access has ended or its data allowance is used up."_s;
const QString deviceLimit = u"Your device limit is reached. Remove an unused device in Account."_s;
const QString tooLong = u"The connection is taking too long. Check your internet connection and try again."_s;
const QString generic = u"We couldn\u2019t complete that request. Please try again."_s;

// Takes the error by its own type, because make_exception_ptr stores a copy of the static type;
// through a base class the derived part would be cut off.
template<typename E>
std::exception_ptr failure(E error)
{
    return std::make_exception_ptr(std::move(error));
}
} // namespace

Q_DECLARE_METATYPE(std::exception_ptr)

class FriendlyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("format error as is")
            << failure(FormatError(u"Invalid connection profile."_s)) << u"Invalid connection profile."_s;
        // The word "expired" has a meaning just in account errors, so a format error keeps its
        // text.
        QTest::newRow("format error mentioning expired")
            << failure(FormatError(u"token expired"_s)) << u"token expired"_s;
        QTest::newRow("expired") << failure(AccountError(u"plan expired"_s, 403)) << accessEnded;
        QTest::newRow("exhausted, no status") << failure(AccountError(u"allowance exhausted"_s)) << accessEnded;
        // Status 401 switches off the "expired" rule, and the message is shown unchanged.
        QTest::newRow("expired with 401 is the message")
            << failure(AccountError(u"session expired"_s, 401)) << u"session expired"_s;
        QTest::newRow("limit") << failure(AccountError(u"device limit reached"_s, 409)) << deviceLimit;
        // The "limit" rule, unlike the one for "expired", still applies at 401.
        QTest::newRow("limit with 401") << failure(AccountError(u"rate limit"_s, 401)) << deviceLimit;
        // Neither word matches with a capital letter, so the message comes through.
        QTest::newRow("case-sensitive") << failure(AccountError(u"Expired Limit"_s, 400)) << u"Expired Limit"_s;
        QTest::newRow("other account error")
            << failure(AccountError(u"Sign in to connect."_s)) << u"Sign in to connect."_s;
        QTest::newRow("socket") << failure(SocketError(u"refused"_s)) << tooLong;
        QTest::newRow("timeout") << failure(TimeoutError(u"head"_s)) << tooLong;
        QTest::newRow("type error") << failure(TypeError(u"not an object"_s)) << generic;
        // The exception's own text, "Ready", must not reach the user.
        QTest::newRow("invalid argument") << failure(std::invalid_argument("Ready")) << generic;
    }
    void texts()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(friendly(error), text);
    }
};

QTEST_GUILESS_MAIN(FriendlyTest)
#include "friendly_test.moc"
