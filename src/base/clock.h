#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace ferlo {

// Milliseconds on the clock's own time line. Only differences between two
// readings mean anything; the origin is the clock's business.
using Millis = std::int64_t;

// A running timer. Destroying the handle stops it, so an owner that goes away
// can never be called back.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Starts the timer again, `delay` ms from now (a stopped or fired single
    // shot too): cheaper than making a new one for a deadline that moves.
    virtual void restart(Millis delay) = 0;
};

// The one seam through which the core reads time and waits. The application
// backs it with the Qt event loop; unit tests back it with VirtualClock.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Millis now() const = 0;

    // Calls `callback` once after `delay` ms unless the handle is destroyed first.
    [[nodiscard]] virtual std::unique_ptr<Timer> startSingleShot(Millis delay,
                                                                 std::function<void()> callback) = 0;

    // Calls `callback` every `interval` ms until the handle is destroyed.
    [[nodiscard]] virtual std::unique_ptr<Timer> startPeriodic(Millis interval,
                                                               std::function<void()> callback) = 0;

    // Fire-and-forget: the clock keeps the timer. The callback must not rely on
    // objects that may be gone by then (look them up again instead).
    virtual void callLater(Millis delay, std::function<void()> callback) = 0;
};

}  // namespace ferlo
