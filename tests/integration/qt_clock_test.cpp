// The application's clock on a real Qt event loop: short real waits, so this
// runs with the integration tests, not the unit tests.

#include "platform/qt_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ferlo {
namespace {

// Runs the event loop until `done` holds or `limitMs` have passed.
void runLoop(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

TEST(QtClock, SingleShotFiresOnceAfterItsDelayAndNotOnceItsHandleIsGone) {
    QtClock clock;
    int fired = 0;
    int cancelled = 0;
    const Millis start = clock.now();
    Millis firedAt = 0;
    auto once = clock.startSingleShot(30, [&] {
        ++fired;
        firedAt = clock.now();
    });
    clock.startSingleShot(10, [&] { ++cancelled; }).reset();
    runLoop([&] { return fired > 0; }, 2000);
    runLoop([] { return false; }, 60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_GE(firedAt - start, 30);
    EXPECT_FALSE(once->isActive());
}

TEST(QtClock, PeriodicRepeatsUntilItsOwnCallbackDropsIt) {
    QtClock clock;
    int ticks = 0;
    std::unique_ptr<Timer> periodic;
    periodic = clock.startPeriodic(5, [&] {
        // Dropping the handle from inside its own callback must be safe.
        if (++ticks == 3) periodic.reset();
    });
    runLoop([&] { return !periodic; }, 2000);
    runLoop([] { return false; }, 40);
    EXPECT_EQ(ticks, 3);
}

TEST(QtClock, CallLaterRunsInOrderAndNotAfterTheClockIsGone) {
    std::vector<int> order;
    {
        QtClock clock;
        clock.callLater(20, [&] { order.push_back(2); });
        clock.callLater(0, [&] { order.push_back(1); });
        runLoop([&] { return order.size() == 2; }, 2000);
        clock.callLater(0, [&] { order.push_back(3); });
    }
    runLoop([] { return false; }, 40);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
