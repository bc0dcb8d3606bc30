#pragma once

#include "tunnel/traffic_sample.h"
#include "vpn_model/vpn_model.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <deque>

namespace kavri {

// The live traffic chart: two rate lines over the tracker's recent history. It keeps its own
// copy of the points and repaints only when a sample changed them (the model notifies far more
// often than samples arrive).
class TrafficChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kavri::VpnModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QColor downloadColor READ downloadColor WRITE setDownloadColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor uploadColor READ uploadColor WRITE setUploadColor NOTIFY colorsChanged)

public:
    static constexpr qreal lineWidth = 2;

    explicit TrafficChart(QQuickItem *parent = nullptr);

    VpnModel *model() const { return m_model; }
    void setModel(VpnModel *model);
    QColor downloadColor() const { return m_downloadColor; }
    void setDownloadColor(const QColor &color);
    QColor uploadColor() const { return m_uploadColor; }
    void setUploadColor(const QColor &color);

    // Takes the points to draw; schedules a repaint only when they differ from the ones held.
    void setHistory(const std::deque<TrafficRate> &history);
    const std::deque<TrafficRate> &history() const { return m_history; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void modelChanged();
    void colorsChanged();

private:
    void followModel();

    QPointer<VpnModel> m_model;
    QMetaObject::Connection m_modelConnection;
    std::deque<TrafficRate> m_history;
    QColor m_downloadColor;
    QColor m_uploadColor;
};

} // namespace kavri
