#include "platform/qt_clock.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace ferlo {

namespace {

std::chrono::milliseconds toInterval(Millis ms) {
    // QTimer takes an int of milliseconds; longer waits are capped (24 days).
    return std::chrono::milliseconds(std::clamp<Millis>(ms, 0, std::numeric_limits<int>::max()));
}

class QtTimer final : public Timer {
public:
    QtTimer(Millis interval, bool singleShot, std::function<void()> callback) : timer_(new QTimer) {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(singleShot);
        timer_->setInterval(toInterval(interval));
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(callback));
        timer_->start();
    }
    ~QtTimer() override {
        timer_->stop();
        // The owner may drop its handle from inside the callback, while the
        // timer is still emitting: let the loop delete it afterwards.
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

    void stop() override { timer_->stop(); }
    void restart(Millis delay) override { timer_->start(toInterval(delay)); }
    bool isActive() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
};

}  // namespace

QtClock::QtClock() { elapsed_.start(); }

QtClock::~QtClock() = default;

Millis QtClock::now() const { return elapsed_.elapsed(); }

std::unique_ptr<Timer> QtClock::startSingleShot(Millis delay, std::function<void()> callback) {
    return std::make_unique<QtTimer>(delay, true, std::move(callback));
}

std::unique_ptr<Timer> QtClock::startPeriodic(Millis interval, std::function<void()> callback) {
    // A zero interval would spin the loop; one millisecond is the finest step.
    return std::make_unique<QtTimer>(std::max<Millis>(interval, 1), false, std::move(callback));
}

void QtClock::callLater(Millis delay, std::function<void()> callback) {
    QTimer::singleShot(toInterval(delay), Qt::PreciseTimer, &context_, std::move(callback));
}

}  // namespace ferlo
