/*
 * Offers a model's account data, device rows and portal action to QML on top of ModelView, which
 * supplies model(). Each getter reads state() afresh, and the wording and row rules come from the
 * account rules functions, so this class only converts and guards. setPortal() replaces the
 * platform and origin taken at construction and affects the next openPortal().
 */
#include "screens/account/account_view.h"

#include "core/build_settings.h"
#include "screens/account/account_portal.h"
#include "screens/account/account_rules.h"
#include "ui/kavri_vpn_app.h"
#include "vpn_model/vpn_model.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace kavri {

using namespace Qt::StringLiterals;

AccountView::AccountView(QObject *parent)
    : ModelView(parent), m_platform(PlatformContext::current()), m_origin(settings::accountServiceOrigin())
{
    rebuild();
}

void AccountView::setPortal(PlatformContext platform, QString origin)
{
    m_platform = std::move(platform);
    m_origin = std::move(origin);
}

const VpnModelState &AccountView::state() const
{
    static const VpnModelState signedOut;
    return model() ? model()->state() : signedOut;
}

QString AccountView::email() const
{
    // A missing account, a missing email or one that is not a string each end in an empty string,
    // so no check is needed before the call.
    return state().account.value_or(QJsonObject()).value("email"_L1).toString();
}

QString AccountView::signOutLabel() const
{
    return kavri::signOutLabel(state());
}

bool AccountView::actionsEnabled() const
{
    return model() && !model()->busy();
}

QVariantList AccountView::devices() const
{
    QVariantList list;
    for (const DeviceRow &row : deviceRows(state())) {
        // QML reads a row by these keys, so renaming one breaks the delegates that use it.
        list.append(QVariantMap{
            {u"id"_s, row.id}, {u"name"_s, row.name}, {u"subtitle"_s, row.subtitle}, {u"removable"_s, row.removable}});
    }
    return list;
}

bool AccountView::noDevices() const
{
    return state().devices.isEmpty();
}

QString AccountView::removeQuestion(const QString &deviceName)
{
    return removeDeviceQuestion(deviceName);
}

void AccountView::removeDevice(const QString &id)
{
    if (actionsEnabled())
        model()->revoke(id);
}

void AccountView::openPortal()
{
    // Success means only that the opener was started; a browser that fails later brings no
    // message.
    if (openAccountPortal(m_platform, m_origin))
        return;
    const QString text = u"Couldn’t open the account portal."_s;
    if (KavriVpnApp *app = KavriVpnApp::of(qmlEngine(this)))
        app->messages()->show(text);
    // Emitted whether or not an app was found to show the message.
    Q_EMIT notice(text);
}

} // namespace kavri
