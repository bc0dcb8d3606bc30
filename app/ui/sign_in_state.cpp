/*
 * Drives the sign-in card from the model's challenge id: while it is empty the card takes an
 * address, afterwards a code. setShell has to bind a shell first; until then the actions do
 * nothing and the texts are those of the address step. submit() checks the field and hands the
 * text on, and requestCode() waits for the shell to go idle before it resets the code step.
 */
#include "ui/sign_in_state.h"

#include "ui/sign_in_rules.h"
#include "ui/vpn_shell.h"
#include "vpn_model/vpn_model.h"

namespace kavri {

SignInState::~SignInState()
{
    // The timer's callback holds a bare pointer to this object, so it must not tick once the
    // object is gone.
    stopCountdown();
}

void SignInState::setShell(VpnShell *shell)
{
    // A shell without a model leaves everything unset, so a later call can still bind.
    if (m_shell || !shell || !shell->model())
        return;
    m_shell = shell;
    m_model = shell->model();
    m_clock = &shell->clock();
    m_email = m_model->email();
    QObject::connect(shell, &VpnShell::changed, this, &SignInState::changed);
    startCountdown();
    Q_EMIT shellChanged();
    Q_EMIT changed();
}

bool SignInState::codeEntry() const
{
    return m_model && !m_model->challengeId().isEmpty();
}

bool SignInState::busy() const
{
    return m_model && m_model->busy();
}

QString SignInState::title() const
{
    return signInTexts(codeEntry(), m_model ? m_model->email() : QString()).title;
}

QString SignInState::explanation() const
{
    return signInTexts(codeEntry(), m_model ? m_model->email() : QString()).explanation;
}

QString SignInState::fieldLabel() const
{
    return signInTexts(codeEntry(), {}).fieldLabel;
}

QString SignInState::mainButton() const
{
    return signInTexts(codeEntry(), {}).mainButton;
}

QString SignInState::busyLabel() const
{
    return signInTexts(codeEntry(), {}).busyLabel;
}

QString SignInState::hint() const
{
    return signInHint;
}

QString SignInState::notice() const
{
    return m_model ? m_model->message() : QString();
}

void SignInState::setEmailText(const QString &text)
{
    if (text == m_email)
        return;
    m_email = text;
    Q_EMIT changed();
}

void SignInState::setCodeText(const QString &text)
{
    if (text == m_code)
        return;
    m_code = text;
    Q_EMIT changed();
}

QString SignInState::resendLabel() const
{
    return kavri::resendLabel(m_remainingSeconds);
}

bool SignInState::resendEnabled() const
{
    return m_model && !busy() && m_remainingSeconds == 0;
}

void SignInState::submit()
{
    if (!m_model || busy())
        return;
    if (codeEntry()) {
        m_codeProblem = kavri::codeProblem(m_code).value_or(QString());
        // Announced whether or not the check passed, so a problem from an earlier try disappears
        // as soon as the text is accepted.
        Q_EMIT changed();
        if (m_codeProblem.isEmpty())
            m_model->signIn(m_code);
        return;
    }
    m_emailProblem = kavri::emailProblem(m_email).value_or(QString());
    Q_EMIT changed();
    if (m_emailProblem.isEmpty())
        requestCode(m_email);
}

void SignInState::resend()
{
    // The address comes from the model, since the text in the field may differ from it by now.
    if (resendEnabled())
        requestCode(m_model->email());
}

void SignInState::changeEmail()
{
    if (!m_model || busy())
        return;
    m_code.clear();
    m_codeProblem.clear();
    stopCountdown();
    m_model->changeSignInEmail();
    Q_EMIT changed();
    Q_EMIT focusRequested(Field::Email);
}

QCoro::Task<> SignInState::requestCode(QString address)
{
    // The screen can be destroyed during the wait. This pointer then turns null, and it has to be
    // checked before any member is touched.
    QPointer<SignInState> self(this);
    const QString challengeBefore = m_model->challengeId();
    m_model->sendCode(address);
    co_await m_shell->untilIdle();
    // A changed challenge id is the sign that a new code was asked for. If it is the same as
    // before, the typed code, its problem and the running countdown are left as they are.
    if (!self || !m_model || m_model->challengeId() == challengeBefore)
        co_return;
    m_code.clear();
    m_codeProblem.clear();
    startCountdown();
    Q_EMIT changed();
    Q_EMIT focusRequested(Field::Code);
}

void SignInState::startCountdown()
{
    // The previous timer goes first, or two of them would write the same remaining seconds.
    stopCountdown();
    const int start = m_model->resendSeconds();
    m_remainingSeconds = start;
    if (start == 0)
        return;
    // The callback counts its own ticks: with a start of 30, tick 1 leaves 29, and tick 30 leaves
    // 0 and stops the timer.
    auto ticks = std::make_shared<int>(0);
    m_countdownTimer = m_clock->startTimer(std::chrono::seconds(1), [this, start, ticks] {
        m_remainingSeconds = countdownRemaining(start, ++*ticks);
        if (m_remainingSeconds == 0)
            m_countdownTimer->stop();
        Q_EMIT changed();
    });
}

void SignInState::stopCountdown()
{
    if (m_countdownTimer)
        m_countdownTimer->stop();
    m_countdownTimer.reset();
}

} // namespace kavri
