/*
 * Pins down how timers fire on a clock that moves only when advance is called. Callbacks record
 * the time they see, so the checks cover the order of firing and the clock's reading inside a
 * callback. A timer lives as long as its handle, while callLater needs none.
 */
#include "base/virtual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

TEST(VirtualClock, FiresDueTimersInOrderOfDueTimeThenCreation) {
    VirtualClock clock;
    std::vector<std::string> fired;
    auto late = clock.startSingleShot(30, [&] { fired.push_back("late@" + std::to_string(clock.now())); });
    auto firstTie = clock.startSingleShot(10, [&] { fired.push_back("a@" + std::to_string(clock.now())); });
    auto secondTie = clock.startSingleShot(10, [&] { fired.push_back("b@" + std::to_string(clock.now())); });

    clock.advance(9);
    EXPECT_TRUE(fired.empty());
    // One jump passes all three due times, yet each callback reads its own due time from now(),
    // not the target 109.
    clock.advance(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "b@10", "late@30"}));
    EXPECT_EQ(clock.now(), 109);
}

TEST(VirtualClock, PeriodicTimerRepeatsUntilItsHandleIsDestroyed) {
    VirtualClock clock;
    int ticks = 0;
    auto timer = clock.startPeriodic(500, [&] { ++ticks; });
    // Ticks fall at 500, 1000 and 1500; the fourth is due at 2000, one millisecond later.
    clock.advance(1999);
    EXPECT_EQ(ticks, 3);
    clock.advance(1);
    EXPECT_EQ(ticks, 4);
    timer.reset();
    clock.advance(5000);
    EXPECT_EQ(ticks, 4);
}

TEST(VirtualClock, CallbackMayStopItsOwnTimerAndScheduleMore) {
    VirtualClock clock;
    std::vector<long> at;
    std::unique_ptr<Timer> periodic;
    int calls = 0;
    periodic = clock.startPeriodic(20, [&] {
        at.push_back(clock.now());
        // The second call, at 40, destroys the timer whose callback is still running. The callback
        // then still schedules the entry for 45.
        if (++calls == 2) periodic.reset();
        clock.callLater(5, [&] { at.push_back(-clock.now()); });
    });
    clock.advance(100);
    EXPECT_EQ(at, (std::vector<long>{20, -25, 40, -45}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(VirtualClock, ZeroDelayRunsOnRunDueWithoutMovingTime) {
    VirtualClock clock(1000);
    bool ran = false;
    clock.callLater(0, [&] { ran = true; });
    clock.runDue();
    EXPECT_TRUE(ran);
    EXPECT_EQ(clock.now(), 1000);
}

}  // namespace
}  // namespace ferlo
