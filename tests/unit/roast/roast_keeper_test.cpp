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

class RoastKeeperTest : public testing::SimulatedDeviceTest {};

// A roast started on the machine itself is kept, with nothing open in the
// application: the device set's poll is all the keeper reads.
TEST_F(RoastKeeperTest, EveryRoastOfAConnectedRoasterIsKeptInTheFolder) {
    SimulatorOptions options;
    options.liveInterval = 500;
    options.roasterSpeed = 12;
    const std::string id = "AA:BB:CC:00:00:01";
    startDevice(id, fixture("roaster"), options);
    const auto folder = std::filesystem::path(::testing::TempDir()) / "roast-keeper-test";
    std::filesystem::remove_all(folder);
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

}  // namespace
}  // namespace ferlo
