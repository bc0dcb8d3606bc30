#pragma once

#include "core/async/wakeup.h"
#include "core/clock.h"

#include <memory>

namespace kavri {

// A time limit on the given clock: once it runs out, expired() is true and the wakeup is
// notified. Stops with its destruction, so a finished step leaves no timer behind.
class Deadline
{
public:
    Deadline(Clock &clock, milliseconds limit, Wakeup &wakeup)
        : m_timer(clock.startTimer(limit, [this, &wakeup] {
              m_timer->stop();
              m_expired = true;
              wakeup.notify();
          }))
    {}

    bool expired() const { return m_expired; }

private:
    std::unique_ptr<ClockTimer> m_timer;
    bool m_expired = false;
};

} // namespace kavri
