#include "roast/roast_keeper.h"

#include "simulated_device_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ferlo {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FERLO_DEVSIM_FIXTURES_DIR) + "/" + name + ".browse", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RoastKeeperTest : public testing::SimulatedDeviceTest {
protected:
    const std::string id = "AA:BB:CC:00:00:01";
    const std::string module = "root\\app\\roaster";

    // A roaster twelve times faster than our clock: half a second of ours is six seconds of roast.
    void startRoaster() {
        SimulatorOptions options;
        options.liveInterval = 500;
        options.roasterSpeed = 12;
        startDevice(id, fixture("roaster"), options);
    }
    std::filesystem::path freshFolder(const std::string& name) {
        const auto folder = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(folder);
        return folder;
    }
    RoastSnapshot roaster() { return *readRoastSnapshot(simulator->tree(), module); }
    // Runs until the roaster's phase is `wanted`; false after `limit` ms of our clock.
    bool runUntil(const std::string& wanted, Millis limit) {
        for (Millis waited = 0; waited < limit; waited += 500) {
            clock.advance(500);
            if (roaster().phase == wanted) return true;
        }
        return false;
    }
};

// A roast started on the machine itself is kept, with nothing open in the
// application: the device set's poll is all the keeper reads.
TEST_F(RoastKeeperTest, EveryRoastOfAConnectedRoasterIsKeptInTheFolder) {
    startRoaster();
    const auto folder = freshFolder("roast-keeper-test");
    std::vector<std::string> events;
    RoastKeeper::Listener listener;
    listener.started = [&](const std::string& device, const std::string&) { events.push_back("started " + device); };
    listener.finished = [&](const std::string& device, const std::string&, const std::string& problem) {
        events.push_back("finished " + device + problem);
    };
    RoastKeeper keeper(clock, devices, RoastFolder(folder.string(), [] { return std::string("2026-12-17-101500"); }),
                       listener);

    simulator->handle("write root\\app\\roaster\\phase:{\"value\":\"HEATING\"}");
    for (int second = 0; second < 600 && events.size() < 2; ++second) {
        clock.advance(1000);
        if (second == 60) {
            EXPECT_NE(keeper.currentRoast(id), nullptr);
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"started " + id, "finished " + id}));
    EXPECT_EQ(keeper.currentRoast(id), nullptr);
    ASSERT_EQ(keeper.folder().list().size(), 1u);
    const auto loaded = loadRoastFile(keeper.folder().list().front());
    ASSERT_TRUE(loaded.record) << loaded.error;
    EXPECT_TRUE(loaded.record->eventTime(roast_event::charge));
    EXPECT_TRUE(loaded.record->eventTime(roast_event::drop));
}

// The link cut mid-roast, by a closed link or by a device that stops
// answering: one log that goes on to the drop, the gap marked once and never
// filled, the crack pressed on the machine meanwhile logged at the machine's
// time, and the rate of rise per minute of the bean curve logged.
enum class Cut { closed, silent };
class RoastKeeperCutTest : public RoastKeeperTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(RoastKeeperCutTest, ARoastOutlivesALinkCutForAMinuteOfRoastTime) {
    const Cut cut = GetParam();
    startRoaster();
    std::vector<std::string> awayChanges;
    RoastKeeper::Listener listener;
    listener.linkChanged = [&](const std::string&, bool away) { awayChanges.push_back(away ? "away" : "back"); };
    RoastKeeper keeper(
        clock, devices,
        RoastFolder(freshFolder(cut == Cut::closed ? "roast-keeper-cut-closed" : "roast-keeper-cut-silent").string()),
        listener);
    simulator->handle("write " + module + "\\phase:{\"value\":\"HEATING\"}");
    ASSERT_TRUE(runUntil("ROASTING", 120'000));
    runUntil("never", 15'000);  // 180 s of roast

    // Cut: the roaster roasts on; its crack is pressed on the machine.
    const double cutAt = roaster().roastTimer.value_or(0);
    if (cut == Cut::closed) {
        end->dropLink();
    } else {
        end->behaviour.answers = false;
    }
    clock.advance(2'500);
    simulator->handle("write " + module + "\\crk:{\"value\":\"run\"}");
    const double crackMarked = roaster().firstCrack;
    clock.advance(2'500);  // 60 s of roast without the link
    if (cut == Cut::silent) {
        // A silent device is given up on after its exchange's time-out.
        clock.advance(5'000);
        end->behaviour.answers = true;
    }
    EXPECT_FALSE(devices.isBrowsed(id));
    EXPECT_TRUE(keeper.roasterAway(id));
    ASSERT_NE(keeper.currentRoast(id), nullptr);
    devices.addConnection(id);  // as the supervisor does when the device is back in reach
    clock.advance(1'000);
    ASSERT_TRUE(devices.isBrowsed(id));
    EXPECT_FALSE(keeper.roasterAway(id));
    ASSERT_TRUE(runUntil("OFF", 240'000));
    clock.advance(1'500);

    EXPECT_EQ(awayChanges, (std::vector<std::string>{"away", "back"}));
    EXPECT_EQ(keeper.currentRoast(id), nullptr);
    ASSERT_EQ(keeper.folder().list().size(), 1u);
    const auto loaded = loadRoastFile(keeper.folder().list().front());
    ASSERT_TRUE(loaded.record) << loaded.error;
    const RoastRecord& roast = *loaded.record;
    const auto lost = roast.eventTime(roast_event::linkLost);
    const auto back = roast.eventTime(roast_event::linkBack);
    ASSERT_TRUE(lost && back);
    EXPECT_NEAR(*lost, cutAt, 7.0);
    EXPECT_GE(*back - *lost, 50.0);
    EXPECT_FALSE(roast.interrupted());
    // Marked once; no reading in the gap, none repeated at one time.
    double previous = -1.0;
    std::size_t marks = 0;
    for (const auto& row : roast.samples) {
        marks += row.names(roast_event::linkLost) + row.names(roast_event::linkBack);
        if (!row.measured()) continue;
        EXPECT_FALSE(row.seconds > *lost && row.seconds < *back) << row.seconds;
        EXPECT_GT(row.seconds, previous);
        previous = row.seconds;
    }
    EXPECT_EQ(marks, 2u);
    // The crack happened in the gap: logged at the machine's time.
    EXPECT_EQ(roast.eventTime(roast_event::firstCrack), crackMarked);
    EXPECT_GT(crackMarked, *lost);
    EXPECT_LT(crackMarked, *back);
    // The roast goes on to its drop in the same log, at the machine's drop time.
    ASSERT_TRUE(roast.eventTime(roast_event::drop));
    EXPECT_GT(*roast.eventTime(roast_event::drop), *back);

    // The rate of rise is 60 × dBT/dt over the window (30 s here) of the same log.
    const RoastSample* late = nullptr;
    const RoastSample* earlier = nullptr;
    for (const auto& row : roast.samples)
        if (row.measured() && row.phase == "ROASTING" && row.seconds > *back + 60) late = &row;
    ASSERT_NE(late, nullptr);
    for (const auto& row : roast.samples)
        if (row.measured() && row.seconds <= late->seconds - 30) earlier = &row;
    ASSERT_NE(earlier, nullptr);
    EXPECT_NEAR((*late)[RoastChannel::ror],
                60.0 * ((*late)[RoastChannel::bt] - (*earlier)[RoastChannel::bt]) / (late->seconds - earlier->seconds),
                0.05);
}

INSTANTIATE_TEST_SUITE_P(Cuts, RoastKeeperCutTest, ::testing::Values(Cut::closed, Cut::silent),
                         [](const ::testing::TestParamInfo<Cut>& info) {
                             return info.param == Cut::closed ? std::string("ClosedLink") : std::string("SilentDevice");
                         });

// The link drops while the machine waits for beans and is back after the
// charge: the roast is still recorded, from the charge the machine's timer gives.
TEST_F(RoastKeeperTest, ALinkAwayOverTheChargeStillRecordsTheRoast) {
    startRoaster();
    RoastKeeper keeper(clock, devices, RoastFolder(freshFolder("roast-keeper-charge").string()));
    simulator->handle("write " + module + "\\phase:{\"value\":\"HEATING\"}");
    ASSERT_TRUE(runUntil("LOADING", 120'000));
    clock.advance(1'000);
    end->dropLink();
    ASSERT_TRUE(runUntil("ROASTING", 60'000));
    clock.advance(2'000);  // 24 s of roast
    devices.addConnection(id);
    clock.advance(1'000);
    ASSERT_NE(keeper.currentRoast(id), nullptr);
    const RoastRecord& roast = *keeper.currentRoast(id);
    EXPECT_EQ(roast.eventTime(roast_event::charge), 0.0);
    const auto back = roast.eventTime(roast_event::linkBack);
    ASSERT_TRUE(back);
    EXPECT_GE(*back, 20.0);
    EXPECT_TRUE(roast.eventSample(roast_event::linkBack)->measured());
}

}  // namespace
}  // namespace ferlo
