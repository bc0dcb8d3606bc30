#pragma once

#include "screens/common/model_view.h"
#include "screens/connection/connection_status.h"
#include "screens/connection/leak_check_card.h"
#include "screens/connection/location_card.h"
#include "screens/connection/next_action.h"
#include "screens/connection/session_summary.h"
#include "screens/connection/status_mark.h"

namespace kavri {

// The connection page: status, main button, location, safety and session cards; and the
// buttons' operations, each a model action (or the shell's settings page).
class ConnectionView : public kavri::ModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kavri::ConnectionStatus status READ status NOTIFY changed)
    Q_PROPERTY(kavri::StatusMark mark READ mark NOTIFY changed)
    Q_PROPERTY(kavri::NextAction next READ next NOTIFY changed)
    Q_PROPERTY(bool idle READ idle NOTIFY changed)
    Q_PROPERTY(kavri::LocationCard location READ location NOTIFY changed)
    Q_PROPERTY(QString protection READ protection NOTIFY changed)
    Q_PROPERTY(kavri::SessionSummary session READ session NOTIFY changed)
    Q_PROPERTY(kavri::LeakCheckCard leakCheck READ leakCheck NOTIFY changed)

public:
    // From this content width on, the cards stand in two columns.
    static constexpr double twoColumnWidth = 670;

    explicit ConnectionView(QObject *parent = nullptr);

    const ConnectionStatus &status() const { return m_status; }
    const StatusMark &mark() const { return m_mark; }
    const NextAction &next() const { return m_next; }
    // No action runs: the plain "Disconnect" button is enabled.
    bool idle() const { return m_idle; }
    const LocationCard &location() const { return m_location; }
    const QString &protection() const { return m_protection; }
    const SessionSummary &session() const { return m_session; }
    const LeakCheckCard &leakCheck() const { return m_leakCheck; }

    Q_INVOKABLE static bool twoColumns(double contentWidth) { return contentWidth >= twoColumnWidth; }

    // The main button.
    Q_INVOKABLE void runNext();
    Q_INVOKABLE void disconnect();
    // An entry of the location list, by its index.
    Q_INVOKABLE void choose(int index);
    // "Check for leaks".
    Q_INVOKABLE void checkLeaks();

Q_SIGNALS:
    // The main button asks for the settings page; the shell selects it.
    void openSettings();

protected:
    void rebuildFrom(const VpnModelState &state, qint64 now) override;

private:
    ConnectionStatus m_status;
    StatusMark m_mark;
    NextAction m_next;
    bool m_idle = true;
    LocationCard m_location;
    QString m_protection;
    SessionSummary m_session;
    LeakCheckCard m_leakCheck;
};

} // namespace kavri
