#include "core/system_events.h"

#include "core/platform.h"

#include <QDBusConnection>
#include <QNetworkInformation>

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
            QDBusConnection::systemBus().connect(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                 u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s, this,
                                                 SLOT(prepareForSleep(bool)));
        }
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByName(connectivityBackend(context)))
            return;
        const QNetworkInformation *network = QNetworkInformation::instance();
        QObject::connect(network, &QNetworkInformation::reachabilityChanged, this, &SystemEvents::networkChanged);
        QObject::connect(network, &QNetworkInformation::transportMediumChanged, this, &SystemEvents::networkChanged);
    }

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
