#pragma once

#include "settle_timer.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

namespace kavri::tunneld {

// Tells when anything in this network namespace's nftables rule set changes, from `nft monitor`
// (so a quiet rule set costs nothing). Changes that come close together are told once; a
// monitor that ends is started again, and reports a change, since one may have been missed.
class FirewallWatch : public QObject
{
    Q_OBJECT
public:
    explicit FirewallWatch(QObject *parent = nullptr);
    ~FirewallWatch() override;

    void start();

Q_SIGNALS:
    void changed();

private:
    QProcess m_monitor;
    SettleTimer m_settle;
    QTimer m_restart;
};

} // namespace kavri::tunneld
