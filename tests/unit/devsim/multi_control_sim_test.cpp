// The simulated multi-controls: learn mode, the moving position, and a link
// path that the device stores as the application meant it.

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"

#include <gtest/gtest.h>

#include <set>

namespace ferlo {
namespace {

// The clock is declared before the simulator, so it is destroyed after it; keep that order, since
// the simulator is built on the clock. The debug sink is replaced for each test and must be reset
// in TearDown.
class SimulatedMultiControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDebugPrintSink([](std::string_view) {});
        SimulatorOptions options;
        // Live values move once per 100 ms of virtual time, which the step sizes in the tests
        // below build on.
        options.liveInterval = 100;
        sim = DeviceSimulator::fromFixture("amp", "", clock, options);
        ASSERT_TRUE(sim);
    }
    void TearDown() override { resetDebugPrintSink(); }
    // The cast result is used unchecked, so the path must name an existing NodeFloat.
    double value(const std::string& path) const { return dynamic_cast<NodeFloat*>(sim->node(path))->value; }

    VirtualClock clock;
    std::unique_ptr<DeviceSimulator> sim;
};

TEST_F(SimulatedMultiControlTest, LearnSetsTheAddressUntilItIsTurnedOff) {
    const std::string address = "root\\app\\ctl\\ctl2\\opt0_cc";
    clock.advance(5000);
    EXPECT_EQ(value(address), 4.0) << "nothing is learnt while learn is off";

    sim->handle(R"(write root\app\ctl\ctl2\lrn:{"value":"ON"})");
    double previous = value(address);
    for (int i = 0; i < 4; ++i) {
        // Each step must be long enough for a move to be heard, since two equal readings in a row
        // fail the test.
        clock.advance(1500);
        const double heard = value(address);
        EXPECT_NE(heard, previous) << "every move heard sets a new address";
        EXPECT_GE(heard, 0.0);
        EXPECT_LE(heard, 127.0);
        // The trip through int drops a fraction, so 64.5 would come back as 64 and fail: addresses
        // are whole numbers.
        EXPECT_EQ(heard, static_cast<double>(static_cast<int>(heard)));
        previous = heard;
    }

    sim->handle(R"(write root\app\ctl\ctl2\lrn:{"value":"OFF"})");
    const double kept = value(address);
    clock.advance(10'000);
    EXPECT_EQ(value(address), kept);

    // A source without an address setting learns nothing.
    sim->handle(R"(write root\app\ctl\exp1\lrn:{"value":"ON"})");
    const double exp1 = value("root\\app\\ctl\\exp1\\opt0");
    clock.advance(5000);
    EXPECT_EQ(value("root\\app\\ctl\\exp1\\opt0"), exp1);
}

TEST_F(SimulatedMultiControlTest, PositionSwingsBetweenTheEnds) {
    std::set<double> seen;
    // Sixty steps of 100 ms cover 6000 ms of virtual time, one live interval each. The swing must
    // hit 0 and 100 exactly in that time, and more than 20 distinct values rule out a plain jump
    // between the ends.
    for (int i = 0; i < 60; ++i) {
        clock.advance(100);
        const double at = value("root\\app\\ctl\\exp1\\_st");
        ASSERT_GE(at, 0.0);
        ASSERT_LE(at, 100.0);
        seen.insert(at);
    }
    EXPECT_TRUE(seen.count(0.0) && seen.count(100.0));
    EXPECT_GT(seen.size(), 20u);
}

TEST_F(SimulatedMultiControlTest, ALinkPathIsStoredUnescaped) {
    sim->handle(R"(write root\app\ctl\exp1\lnk2\lnk:{"value":"root\\app\\chain\\drive\\gain"})");
    // The raw string sends two backslashes per separator, as JSON needs, while this literal holds
    // just one. The node keeps the single form, and reading it escapes the path again.
    EXPECT_EQ(dynamic_cast<NodeItem*>(sim->node("root\\app\\ctl\\exp1\\lnk2\\lnk"))->value,
              "root\\app\\chain\\drive\\gain");
    EXPECT_EQ(sim->handle(R"(read root\app\ctl\exp1\lnk2\lnk)"),
              R"(root\app\ctl\exp1\lnk2\lnk:{"value":"root\\app\\chain\\drive\\gain"})");
}

}  // namespace
}  // namespace ferlo
