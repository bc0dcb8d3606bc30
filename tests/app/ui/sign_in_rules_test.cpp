/*
 * Checks the sign-in form's rules: address and code checks, the filter on typed code, the resend
 * countdown and the texts of both steps. The two checks return an optional problem text, where no
 * value means accepted. The validator judges unfinished input while it is typed, so it lets
 * through short codes that codeProblem() refuses on submit.
 */
#include "ui/code_input_validator.h"
#include "ui/sign_in_rules.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

class SignInRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << u"ana@example.com"_s << true;
        // Outer blanks, tabs included, are tolerated, while a blank inside is refused below.
        QTest::newRow("blanks around") << u"  ana@example.com \t"_s << true;
        QTest::newRow("sub-domain") << u"a@mail.example.org"_s << true;
        // The rows from here on vary one fault at a time: there must be exactly one at sign with
        // something before it, and a dot after it that is neither first nor last in that part.
        QTest::newRow("no dot after the at sign") << u"ana@localhost"_s << false;
        QTest::newRow("dot first after the at sign") << u"ana@.com"_s << false;
        QTest::newRow("dot last after the at sign") << u"ana@example."_s << false;
        QTest::newRow("dot only before the at sign") << u"a.na@example"_s << false;
        QTest::newRow("nothing before the at sign") << u"@example.com"_s << false;
        QTest::newRow("two at signs") << u"ana@x@example.com"_s << false;
        QTest::newRow("no at sign") << u"ana.example.com"_s << false;
        QTest::newRow("blank inside") << u"ana maria@example.com"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const std::optional<QString> problem = emailProblem(text);
        QCOMPARE(!problem.has_value(), accepted);
        // Whatever is wrong with the address, the message is the same.
        if (problem)
            QCOMPARE(*problem, u"Enter your email address."_s);
    }

    void code_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // The leading zero has to survive, so a code is handled as text and not as a number.
        QTest::newRow("six digits") << u"012345"_s << true;
        QTest::newRow("five digits") << u"12345"_s << false;
        QTest::newRow("seven digits") << u"1234567"_s << false;
        // Six characters but five digits: counting characters is not enough.
        QTest::newRow("blank inside") << u"123 45"_s << false;
        // Six Arabic-Indic digits. QChar::isDigit() accepts these, so a check built on it alone
        // would fail this row.
        QTest::newRow("other digits") << u"١٢٣٤٥٦"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void code()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const std::optional<QString> problem = codeProblem(text);
        QCOMPARE(!problem.has_value(), accepted);
        if (problem)
            QCOMPARE(*problem, u"Enter the six-digit code."_s);
    }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("state");
        // Intermediate lets the user go on typing; Invalid makes the field reject the keystroke.
        // Empty has to be Intermediate, or the field could not be cleared.
        QTest::newRow("digits") << u"123"_s << QValidator::Intermediate;
        QTest::newRow("six digits") << u"123456"_s << QValidator::Acceptable;
        QTest::newRow("a seventh digit") << u"1234567"_s << QValidator::Invalid;
        QTest::newRow("a letter") << u"12a"_s << QValidator::Invalid;
        QTest::newRow("a blank") << u"12 "_s << QValidator::Invalid;
        QTest::newRow("empty") << QString() << QValidator::Intermediate;
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(QValidator::State, state);
        CodeInputValidator validator;
        // validate() takes the text and the cursor position by reference, so both must be
        // variables.
        int position = int(text.size());
        QCOMPARE(validator.validate(text, position), state);
    }

    void resend_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("full wait") << 60 << u"Resend in 60s"_s;
        QTest::newRow("last second") << 1 << u"Resend in 1s"_s;
        QTest::newRow("done") << 0 << u"Resend code"_s;
    }
    void resend()
    {
        QFETCH(int, seconds);
        QFETCH(QString, label);
        QCOMPARE(resendLabel(seconds), label);
    }

    void countdown()
    {
        QCOMPARE(countdownRemaining(60, 1), 59);
        QCOMPARE(countdownRemaining(60, 60), 0);
        // Five seconds gone from three would give -2; the result stops at 0, so a late tick cannot
        // yield a negative wait.
        QCOMPARE(countdownRemaining(3, 5), 0);
    }

    void texts()
    {
        // The first argument picks the step. The address is used in the code step's explanation,
        // so it can stay empty here.
        const SignInTexts email = signInTexts(false, {});
        QCOMPARE(email.title, u"Sign in to Kavri VPN"_s);
        // The apostrophe is the curly U+2019; a straight one would not compare equal.
        QCOMPARE(email.explanation, u"We\u2019ll send you a six-digit sign-in code."_s);
        QCOMPARE(email.fieldLabel, u"Email address"_s);
        QCOMPARE(email.mainButton, u"Send sign-in code"_s);
        QCOMPARE(email.busyLabel, u"Requesting a code"_s);
        const SignInTexts code = signInTexts(true, u"ana@example.com"_s);
        QCOMPARE(code.title, u"Check your email"_s);
        QCOMPARE(code.explanation, u"Enter the six-digit code sent to ana@example.com. It expires in 10 minutes."_s);
        QCOMPARE(code.fieldLabel, u"Six-digit code"_s);
        QCOMPARE(code.mainButton, u"Sign in"_s);
        QCOMPARE(code.busyLabel, u"Checking sign-in request"_s);
    }
};

QTEST_GUILESS_MAIN(SignInRulesTest)
#include "sign_in_rules_test.moc"
