/*
 * Checks the state behind the sign-in form against a scripted account service and a clock that
 * moves when told to. A test sets the field texts and submits, the harness runs until the model is
 * no longer busy, and the form's step, texts and focus requests are compared. The service's
 * challenge id decides whether a resend counts as a new code. Request counts show which submits
 * never reached the service.
 */
#include "shell_fixture.h"
#include "ui/sign_in_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;
using kavri::test::ShellFixture;

namespace {

// A signed-out shell whose service hands out challenges c1, c2, ... (or the same one again).
struct SignInFixture : ShellFixture
{
    SignInFixture()
    {
        // The number goes up before the answer is built, so the first request gets c1. With
        // sameChallenge set, the previous id is returned again.
        harness.account->handlers[u"/v1/auth/otp/request"_s] = [this](const test::RequestCall &) {
            if (!sameChallenge)
                ++challenges;
            return QJsonObject{{u"challenge_id"_s, u"c%1"_s.arg(challenges)}};
        };
        // The shell is created by the base fixture, so the form is attached to it after the start.
        start();
        signIn.setShell(shell.get());
    }
    void requestCode(const QString &address)
    {
        signIn.setEmailText(address);
        signIn.submit();
        // submit() returns before the answer is there; the wait ends on success and on failure
        // alike, so callers check which it was.
        harness.runUntil([this] { return !model().busy(); }, "code request");
    }

    // As a member of the derived fixture it is destroyed before the shell in the base, which it
    // refers to.
    SignInState signIn;
    int challenges = 0;
    bool sameChallenge = false;
};

} // namespace

class SignInStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldCheckStopsTheRequest()
    {
        SignInFixture fixture;
        fixture.signIn.setEmailText(u"ana@localhost"_s);
        fixture.signIn.submit();
        QCOMPARE(fixture.signIn.emailProblem(), u"Enter your email address."_s);
        // The problem text alone would not prove that nothing was sent.
        QCOMPARE(fixture.harness.account->count(u"/v1/auth/otp/request"_s), 0);
    }

    void codeRequestMovesToCodeEntryWithTheCountdown()
    {
        SignInFixture fixture;
        QSignalSpy focus(&fixture.signIn, &SignInState::focusRequested);
        // Other timers may be running already, so the count is compared with this starting value
        // and not with zero.
        const int timersBefore = fixture.harness.clock.activeTimers();
        // The blanks must be gone from the address in the explanation below.
        fixture.requestCode(u"  ana@example.com "_s);
        QVERIFY(fixture.signIn.codeEntry());
        QCOMPARE(fixture.signIn.title(), u"Check your email"_s);
        QCOMPARE(fixture.signIn.explanation(),
                 u"Enter the six-digit code sent to ana@example.com. It expires in 10 minutes."_s);
        QCOMPARE(focus.size(), 1);
        // The first argument of the first recorded signal.
        QCOMPARE(focus.at(0).at(0).value<SignInState::Field>(), SignInState::Field::Code);

        QCOMPARE(fixture.signIn.resendLabel(), u"Resend in 60s"_s);
        QVERIFY(!fixture.signIn.resendEnabled());
        // The three steps, 1, 58 and 1 seconds, add up to the full wait of 60 and stop right
        // before and at its end.
        fixture.harness.clock.advance(1s);
        QCOMPARE(fixture.signIn.resendLabel(), u"Resend in 59s"_s);
        fixture.harness.clock.advance(58s);
        QCOMPARE(fixture.signIn.resendLabel(), u"Resend in 1s"_s);
        fixture.harness.clock.advance(1s);
        QCOMPARE(fixture.signIn.resendLabel(), u"Resend code"_s);
        QVERIFY(fixture.signIn.resendEnabled());
        QCOMPARE(fixture.harness.clock.activeTimers(), timersBefore); // the countdown has stopped
    }

    void resendWithTheSameChallengeKeepsTheCode()
    {
        SignInFixture fixture;
        fixture.requestCode(u"ana@example.com"_s);
        // The full wait has to pass first, as resending is disabled until then.
        fixture.harness.clock.advance(60s);
        fixture.signIn.setCodeText(u"123"_s);
        fixture.sameChallenge = true;
        fixture.signIn.resend();
        fixture.harness.runUntil([&fixture] { return !fixture.model().busy(); }, "resend");
        // The service answered with c1 again, so the half-typed code is kept and no new wait
        // begins.
        QCOMPARE(fixture.signIn.codeText(), u"123"_s);
        QCOMPARE(fixture.signIn.resendLabel(), u"Resend code"_s);

        // Now the answer is c2: the typed code belongs to the old challenge and is cleared, and
        // the wait starts over.
        fixture.sameChallenge = false;
        fixture.signIn.resend();
        fixture.harness.runUntil([&fixture] { return !fixture.model().busy(); }, "resend");
        QCOMPARE(fixture.signIn.codeText(), QString());
        QCOMPARE(fixture.signIn.resendLabel(), u"Resend in 60s"_s);
    }

    void shortCodeIsRefused()
    {
        SignInFixture fixture;
        fixture.requestCode(u"ana@example.com"_s);
        fixture.signIn.setCodeText(u"12345"_s);
        fixture.signIn.submit();
        QCOMPARE(fixture.signIn.codeProblem(), u"Enter the six-digit code."_s);
        QCOMPARE(fixture.harness.account->count(u"/v1/auth/otp/verify"_s), 0);
    }

    void changeEmailStopsTheCountdownAndKeepsTheAddress()
    {
        SignInFixture fixture;
        const int timersBefore = fixture.harness.clock.activeTimers();
        fixture.requestCode(u"ana@example.com"_s);
        fixture.signIn.setCodeText(u"12"_s);
        // Created after the code request, so its first entry is the move back to the address field
        // and not the earlier one to the code field.
        QSignalSpy focus(&fixture.signIn, &SignInState::focusRequested);
        fixture.signIn.changeEmail();
        QVERIFY(!fixture.signIn.codeEntry());
        QCOMPARE(fixture.signIn.emailText(), u"ana@example.com"_s);
        QCOMPARE(fixture.signIn.codeText(), QString());
        QCOMPARE(fixture.harness.clock.activeTimers(), timersBefore);
        QCOMPARE(focus.at(0).at(0).value<SignInState::Field>(), SignInState::Field::Email);
    }

    void enterWhileBusyDoesNothing()
    {
        SignInFixture fixture;
        fixture.change([](VpnModelState &state) { state.busy = true; });
        // The address is valid, so nothing but the busy model can be holding the request back.
        fixture.signIn.setEmailText(u"ana@example.com"_s);
        fixture.signIn.submit();
        fixture.harness.settle();
        QCOMPARE(fixture.harness.account->count(u"/v1/auth/otp/request"_s), 0);
        QCOMPARE(fixture.signIn.emailProblem(), QString());
    }

    void failedRequestShowsTheNoticeAndStays()
    {
        SignInFixture fixture;
        // The service's own message is expected as the notice, and the form stays at the address
        // step.
        fixture.harness.account->fail(u"/v1/auth/otp/request"_s, u"Too many codes requested."_s, 429);
        fixture.requestCode(u"ana@example.com"_s);
        QVERIFY(!fixture.signIn.codeEntry());
        QCOMPARE(fixture.signIn.notice(), u"Too many codes requested."_s);
    }

    void shownAgainContinuesARunningWait()
    {
        SignInFixture fixture;
        fixture.requestCode(u"ana@example.com"_s);
        fixture.harness.clock.advance(20s);
        // A second form on the same shell, as when the screen is made anew. It has no history of
        // its own, so the address and the wait, 60 - 20 = 40 seconds, must come from what the
        // shell keeps.
        SignInState again;
        again.setShell(fixture.shell.get());
        QCOMPARE(again.resendLabel(), u"Resend in 40s"_s);
        QCOMPARE(again.emailText(), u"ana@example.com"_s);
    }
};

QTEST_MAIN(SignInStateTest)
#include "sign_in_state_test.moc"
