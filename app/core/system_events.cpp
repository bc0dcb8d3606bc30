/*
 * Turns logind's sleep signal and Qt's network signals into SystemEvents. The constructor makes
 * the connections, and an event loop must run for the news to arrive. Sleep news is passed
 * straight on, while network news goes through noteChange(), which merges signals that come close
 * together. Without a connectivity backend the constructor returns early, after the sleep
 * connection is made.
 */
#include "core/system_events.h"

#include "core/network_information.h"
#include "core/platform.h"

#include <QDBusConnection>
#include <QNetworkInformation>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// Hears logind and the connectivity backend and passes their news on as SystemEvents.
class PlatformSystemEvents final : public SystemEvents
{
    Q_OBJECT
public:
    explicit PlatformSystemEvents(const PlatformContext &context)
    {
        if (context.os != OperatingSystem::Windows) {
            // The slot is found by its text signature, so prepareForSleep(bool) must remain a slot
            // with that name and argument.
            QDBusConnection::systemBus().connect(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                 u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s, this,
                                                 SLOT(prepareForSleep(bool)));
        }
        const QNetworkInformation *network = networkInformation(connectivityBackend(context));
        if (!network)
            return;
        QObject::connect(network, &QNetworkInformation::reachabilityChanged, this, &PlatformSystemEvents::noteChange);
        QObject::connect(network, &QNetworkInformation::transportMediumChanged, this,
                         &PlatformSystemEvents::noteChange);
    }

private:
    // One change of network usually brings both signals: passed on once, after both came.
    void noteChange()
    {
        // The first signal reads false and starts the timer; a second one before it fires reads
        // true and stops here.
        if (std::exchange(m_changePending, true))
            return;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the emit, so a change that arrives while receivers run starts a new
            // round and is not lost.
            m_changePending = false;
            Q_EMIT networkChanged();
        });
    }

    bool m_changePending = false;

private Q_SLOTS:
    void prepareForSleep(bool start)
    {
        if (start)
            Q_EMIT suspending();
        else
            Q_EMIT resumed();
    }
};

} // namespace

std::unique_ptr<SystemEvents> platformSystemEvents(const PlatformContext &context)
{
    return std::make_unique<PlatformSystemEvents>(context);
}

} // namespace kavri

#include "system_events.moc"
