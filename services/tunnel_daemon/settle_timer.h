#pragma once

#include <QTimer>

#include <chrono>

namespace kavri::tunneld {

// Waits for a burst of news to end: start it on every piece of news and it times out once,
// `wait` after the last.
class SettleTimer : public QTimer
{
public:
    explicit SettleTimer(std::chrono::milliseconds wait, QObject *parent = nullptr) : QTimer(parent)
    {
        setSingleShot(true);
        setInterval(wait);
    }
};

} // namespace kavri::tunneld
