/*
 * Keeps a view in step with its model: a model change, a new model or a new clock leads to
 * rebuild(), which has the subclass recompute its contents before changed() is emitted.
 */
#include "model_view.h"

#include "vpn_model.h"

namespace kavri {

namespace {

const Clock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace

// Does not rebuild, since a subclass's rebuildFrom() cannot be reached from the base constructor.
ModelView::ModelView(QObject *parent) : QObject(parent), m_clock(&systemClock()) {}

void ModelView::setModel(VpnModel *model)
{
    if (m_model == model)
        return;
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = QObject::connect(m_model, &VpnModel::changed, this, &ModelView::rebuild);
    rebuild();
    Q_EMIT modelChanged();
}

void ModelView::setClock(const Clock &clock)
{
    // Only the address is kept, so the clock must outlive its use here.
    m_clock = &clock;
    rebuild();
}

void ModelView::rebuild()
{
    rebuildFrom(m_model ? m_model->state() : VpnModelState(), m_clock->now().toMSecsSinceEpoch());
    Q_EMIT changed();
}

} // namespace kavri
