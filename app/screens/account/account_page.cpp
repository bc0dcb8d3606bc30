/*
 * Presents a VpnModel's account and devices as values for QML and passes the user's actions back.
 * The getters compute their result from state() on each call and cache nothing, so the model's
 * changed signal is forwarded to say that they should be read again. Without a model the getters
 * work on a default state, and removeDevice() does nothing.
 */
#include "account_page.h"

#include "account_portal.h"
#include "account_rules.h"
#include "build_settings.h"
#include "kavri_vpn_app.h"
#include "vpn_model.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace kavri {

using namespace Qt::StringLiterals;

AccountPage::AccountPage(QObject *parent)
    : QObject(parent), m_platform(PlatformContext::current()), m_origin(settings::accountServiceOrigin())
{
}

void AccountPage::setModel(VpnModel *model)
{
    if (model == m_model)
        return;
    // Drops only the connections from the old model to this page; left in place, the old model
    // would go on triggering changed().
    if (m_model)
        QObject::disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        QObject::connect(m_model, &VpnModel::changed, this, &AccountPage::changed);
    Q_EMIT modelChanged();
    // A new model can alter every derived value, so changed follows at once, without waiting for
    // the model's next signal.
    Q_EMIT changed();
}

void AccountPage::setPortal(PlatformContext platform, QString origin)
{
    m_platform = std::move(platform);
    m_origin = std::move(origin);
}

const VpnModelState &AccountPage::state() const
{
    // Static because state() returns a reference, which must outlive the call.
    static const VpnModelState signedOut;
    return m_model ? m_model->state() : signedOut;
}

QString AccountPage::email() const
{
    return state().account.value_or(QJsonObject()).value("email"_L1).toString();
}

QString AccountPage::signOutLabel() const
{
    return kavri::signOutLabel(state());
}

bool AccountPage::actionsEnabled() const
{
    return m_model && !m_model->busy();
}

QVariantList AccountPage::devices() const
{
    QVariantList list;
    for (const DeviceRow &row : deviceRows(state())) {
        list.append(QVariantMap{{u"id"_s, row.id},
                                {u"name"_s, row.name},
                                {u"subtitle"_s, row.subtitle},
                                {u"removable"_s, row.removable}});
    }
    return list;
}

bool AccountPage::noDevices() const
{
    return state().devices.isEmpty();
}

QString AccountPage::removeQuestion(const QString &deviceName)
{
    return removeDeviceQuestion(deviceName);
}

void AccountPage::removeDevice(const QString &id)
{
    // Checked here as well as in the property, since the model may have become busy after the page
    // last read it.
    if (actionsEnabled())
        m_model->revoke(id);
}

void AccountPage::openPortal()
{
    if (openAccountPortal(m_platform, m_origin))
        return;
    const QString text = u"Couldn’t open the account portal."_s;
    if (KavriVpnApp *app = KavriVpnApp::of(qmlEngine(this)))
        app->messages()->show(text);
    Q_EMIT notice(text);
}

} // namespace kavri
