#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri {

// "Start Kavri VPN when I sign in": the desktop's autostart entry, which starts the program in
// the background. The entry itself is the setting, so whatever the user does to it in the desktop's
// own settings is what the switch shows. Off until the user turns it on.
class SignInStart : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
public:
    // `entryPath`: where the entry goes (none where the desktop offers no autostart); `program`:
    // the executable the entry starts.
    SignInStart(std::optional<QString> entryPath, QString program, QObject *parent = nullptr);

    bool available() const { return m_entryPath.has_value(); }
    bool on() const;
    // Why the last change did not happen, or empty.
    QString problem() const { return m_problem; }

    // Writes the entry whole (atomically) or removes it.
    Q_INVOKABLE void change(bool on);

    // The entry's text: a desktop entry that runs `program --background`.
    static QByteArray entryText(const QString &program);
    // `argument` as one argument of a desktop entry's Exec key, quoted where it needs it.
    static QString execArgument(const QString &argument);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_entryPath;
    QString m_program;
    QString m_problem;
};

} // namespace kavri
