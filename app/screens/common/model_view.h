#pragma once

#include "vpn_model/vpn_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// What a screen shows, rebuilt from the model's state on every notification. Screens bind to
// the properties of a derived view; the rules behind them are its pure functions.
class ModelView : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(kavri::VpnModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit ModelView(QObject *parent = nullptr);

    VpnModel *model() const { return m_model; }
    // The rules that depend on time read the model's clock.
    void setModel(VpnModel *model);

Q_SIGNALS:
    void modelChanged();
    void changed();

protected:
    // Call from the derived constructor, once its members exist.
    void rebuild();
    // `now` in milliseconds since the epoch, as the model's rules take it.
    virtual void rebuildFrom(const VpnModelState &state, qint64 now) = 0;

private:
    QPointer<VpnModel> m_model;
    QMetaObject::Connection m_modelConnection;
};

} // namespace kavri
