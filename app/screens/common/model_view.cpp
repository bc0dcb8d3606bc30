/*
 * Feeds the model's state and clock to the derived view and then signals the change, both on a
 * model notification and when the model is swapped.
 */
#include "screens/common/model_view.h"

#include "vpn_model/vpn_model.h"

namespace kavri {

ModelView::ModelView(QObject *parent) : QObject(parent) {}

void ModelView::setModel(VpnModel *model)
{
    if (m_model == model)
        return;
    // Without this, the previous model would go on triggering rebuilds.
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = QObject::connect(m_model, &VpnModel::changed, this, &ModelView::rebuild);
    rebuild();
    Q_EMIT modelChanged();
}

void ModelView::rebuild()
{
    if (m_model)
        rebuildFrom(m_model->state(), m_model->nowMs());
    else
        rebuildFrom(VpnModelState(), QDateTime::currentMSecsSinceEpoch());
    Q_EMIT changed();
}

} // namespace kavri
