#pragma once

#include "base/clock.h"

#include <QElapsedTimer>
#include <QObject>

namespace ferlo {

// The application's time: Qt's monotonic clock and timers on the thread's
// event loop. Timers started here fire only while that loop runs.
class QtClock final : public Clock {
public:
    QtClock();
    ~QtClock() override;

    Millis now() const override;
    std::unique_ptr<Timer> startSingleShot(Millis delay, std::function<void()> callback) override;
    std::unique_ptr<Timer> startPeriodic(Millis interval, std::function<void()> callback) override;
    // Calls still pending when the clock goes are dropped.
    void callLater(Millis delay, std::function<void()> callback) override;

private:
    QElapsedTimer elapsed_;
    QObject context_;
};

}  // namespace ferlo
