#pragma once

#include "base/clock.h"

#include <functional>
#include <memory>

namespace ferlo {

// Press-and-hold repeat of a push button: one periodic tick for the button's
// whole life, which repeats the action on every tick that finds a hold in
// progress. Destroying the repeater stops the tick.
class HoldRepeater {
public:
    static constexpr Millis kInterval = 67;

    HoldRepeater(Clock& clock, std::function<void()> repeat);

    void setHolding(bool holding) { holding_ = holding; }
    bool holding() const { return holding_; }

private:
    std::function<void()> repeat_;
    bool holding_ = false;
    std::unique_ptr<Timer> ticks_;  // last: stops before the rest goes
};

}  // namespace ferlo
