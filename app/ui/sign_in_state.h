#pragma once

#include "core/clock.h"
#include "ui/vpn_shell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kavri {

// The sign-in screen's state and rules: e-mail entry while no code has been asked for, code entry
// after, the field checks, the resend countdown and where the focus goes. Lives while the screen
// is shown; the screen creates it and hands it the shell.
class SignInState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kavri::VpnShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(bool codeEntry READ codeEntry NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY changed)
    Q_PROPERTY(QString mainButton READ mainButton NOTIFY changed)
    Q_PROPERTY(QString busyLabel READ busyLabel NOTIFY changed)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY changed)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY changed)
    Q_PROPERTY(QString emailProblem READ emailProblem NOTIFY changed)
    Q_PROPERTY(QString codeProblem READ codeProblem NOTIFY changed)
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY changed)
public:
    enum class Field { Email, Code };
    Q_ENUM(Field)

    using QObject::QObject;
    ~SignInState() override;

    VpnShell *shell() const { return m_shell; }
    // Once: takes the shell's model and clock, fills in the last address and starts the countdown.
    void setShell(VpnShell *shell);

    bool codeEntry() const;
    bool busy() const;
    QString title() const;
    QString explanation() const;
    QString fieldLabel() const;
    QString mainButton() const;
    QString busyLabel() const;
    QString hint() const;
    QString notice() const;
    QString emailText() const { return m_email; }
    void setEmailText(const QString &text);
    QString codeText() const { return m_code; }
    void setCodeText(const QString &text);
    QString emailProblem() const { return m_emailProblem; }
    QString codeProblem() const { return m_codeProblem; }
    int remainingSeconds() const { return m_remainingSeconds; }
    QString resendLabel() const;
    bool resendEnabled() const;

    // Enter in a field, or the main button.
    Q_INVOKABLE void submit();
    // A new code to the address the last one went to.
    Q_INVOKABLE void resend();
    Q_INVOKABLE void changeEmail();

Q_SIGNALS:
    void shellChanged();
    void changed();
    // Give this field the input focus once the next frame is drawn.
    void focusRequested(kavri::SignInState::Field field);

private:
    QCoro::Task<> requestCode(QString address);
    void startCountdown();
    void stopCountdown();

    QPointer<VpnShell> m_shell;
    QPointer<VpnModel> m_model;
    Clock *m_clock = nullptr;
    QString m_email;
    QString m_code;
    QString m_emailProblem;
    QString m_codeProblem;
    int m_remainingSeconds = 0;
    std::unique_ptr<ClockTimer> m_countdownTimer;
};

} // namespace kavri
