/*
 * One periodic timer runs throughout; the holding flag decides whether a tick repeats the action.
 */
#include "ui/rules/hold_repeater.h"

namespace ferlo {

HoldRepeater::HoldRepeater(Clock& clock, std::function<void()> repeat)
    : repeat_(std::move(repeat)), ticks_(clock.startPeriodic(kInterval, [this] {
          if (holding_ && repeat_) repeat_();
      })) {}

}  // namespace ferlo
