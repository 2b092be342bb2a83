/*
 * Checks when the supervisor connects devices by itself and which device counts as highlighted.
 * The fixture starts a supervisor over a simulated world, and tests make devices reachable, file
 * requests and advance time. Attempts are read from the link's list of connection names, which
 * grows by one per try. Requests act at once, whereas favourites and retries wait for the
 * supervisor's regular tick.
 */
#include "session/connection_supervisor.h"

#include "devices_world.h"
#include "session/highlighted_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::DevicesWorld;
using testing::ScriptedDevice;

using testing::kAmp;
using testing::kRoaster;

class ConnectionSupervisorTest : public ::testing::Test {
protected:
    // Runs after all members are built, and no time passes in between, so ticks are counted from
    // the same moment as started.
    ConnectionSupervisorTest() { supervisor.startConnectionSupervisor(); }

    // Attempt times (ms since the supervisor started) while `span` ms pass.
    std::vector<Millis> attemptsDuring(Millis span) {
        std::vector<Millis> times;
        // Attempts made before the call are skipped. Time moves in steps of 100 ms, so an attempt
        // between two steps would be reported at the later one.
        std::size_t seen = world.tcp.connectionNames.size();
        for (Millis waited = 0; waited < span; waited += 100) {
            world.clock.advance(100);
            for (; seen < world.tcp.connectionNames.size(); ++seen) times.push_back(world.clock.now() - started);
        }
        return times;
    }

    DevicesWorld world;
    const Millis started = world.clock.now();
    HighlightedDevices highlighted{world.set};
    // Takes references to the world and to highlighted, so it has to stay declared after both.
    ConnectionSupervisor supervisor{world.clock, world.scanDevices, world.set, world.store, highlighted};
    ScriptedDevice amp{world.clock};
};

TEST_F(ConnectionSupervisorTest, AUserRequestIsTriedAtOnceThenNoSoonerThanEightSecondsApart) {
    amp.browse = "ERR not now";  // every attempt ends with the link closed
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.clock.advance(100);

    supervisor.requestConnection(kAmp);

    // No tick has run yet.
    EXPECT_EQ(world.tcp.connectionNames.size(), 1U);
    EXPECT_EQ(highlighted.devices(), std::vector<std::string>{kAmp});
    ASSERT_TRUE(supervisor.getRequestFromPhysicalID(kAmp));
    // Once tried, the user's request stays on file but with system as its source, so further tries
    // have to keep the waiting time.
    EXPECT_EQ(supervisor.getRequestFromPhysicalID(kAmp)->source, RequestSource::system);
    EXPECT_FALSE(supervisor.canTryConnection(kAmp));

    // Retried at the first tick at least 8 whole seconds after the last try.
    EXPECT_EQ(attemptsDuring(19'900), (std::vector<Millis>{10'000, 18'000}));
    EXPECT_EQ(supervisor.getRequestFromPhysicalID(kAmp)->type, RequestType::connection);
}

TEST_F(ConnectionSupervisorTest, AFavouriteInReachIsConnectedUnlessTheUserDisconnectedIt) {
    world.store.setFavourite(kAmp, true);
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);

    world.clock.advance(ConnectionSupervisor::kTickInterval);
    world.settle();
    EXPECT_TRUE(world.set.isBrowsed(kAmp));
    // This message is expected here: the favourite is tried although no request was ever filed for
    // it.
    EXPECT_TRUE(world.log.contains("ConnectionSupervisor BUG: can't find connectionRequest while trying to connect."));
    EXPECT_FALSE(supervisor.getRequestFromPhysicalID(kAmp));

    supervisor.requestDisconnection(kAmp);
    world.settle();
    EXPECT_FALSE(world.set.isConnected(kAmp));
    // The device is still a favourite and in reach, so only the user's disconnection holds the
    // ticks back.
    EXPECT_TRUE(attemptsDuring(20'000).empty());
    EXPECT_FALSE(world.set.isConnected(kAmp));

    supervisor.requestConnection(kAmp);
    // The first connection came from the favourite and this one from the request, made before any
    // time has passed.
    EXPECT_EQ(world.tcp.connectionNames.size(), 2U);
    world.settle();
    EXPECT_TRUE(world.set.isBrowsed(kAmp));
}

TEST_F(ConnectionSupervisorTest, ARequestStandsUntilTheDeviceComesIntoReach) {
    // The device is not known yet, so there is nothing to try; the request waits through 10 s of
    // ticks without being dropped.
    supervisor.requestConnection(kAmp);
    world.clock.advance(10'000);
    EXPECT_EQ(world.set.getDevice(kAmp), nullptr);

    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.clock.advance(ConnectionSupervisor::kTickInterval);
    world.settle();
    EXPECT_TRUE(world.set.isBrowsed(kAmp));
}

TEST_F(ConnectionSupervisorTest, AConnectedDeviceIsLeftAloneEvenOnAFreshUserRequest) {
    ScriptedDevice roaster{world.clock};
    roaster.end.behaviour.answerDelay = 3'000;  // still in its probe: connected, not browsed
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.tcp.addReachableDevice(kRoaster, "R1000", "10.0.0.6:80", roaster.end);
    supervisor.requestConnection(kAmp);
    supervisor.requestConnection(kRoaster);
    // Long enough for the amplifier to be browsed, but not for the roaster with its 3 s answers.
    world.settle();
    ASSERT_TRUE(world.set.isBrowsed(kAmp));
    ASSERT_TRUE(world.set.isConnected(kRoaster));
    ASSERT_FALSE(world.set.isBrowsed(kRoaster));

    // A user request may be tried at once, but there is nothing to try.
    supervisor.requestConnection(kAmp);
    supervisor.requestConnection(kRoaster);
    // One attempt for each device, and none added by the repeated requests.
    EXPECT_EQ(world.tcp.connectionNames.size(), 2U);
    // Its slow probe and browse were left to finish.
    world.clock.advance(7'000);
    EXPECT_TRUE(world.set.isBrowsed(kRoaster));
    EXPECT_EQ(world.tcp.connectionNames.size(), 2U);
}

TEST(HighlightedDevicesTest, ShowsTheMostRecentBrowsedDeviceElseTheLastConnected) {
    DevicesWorld world;
    ScriptedDevice amp{world.clock};
    ScriptedDevice roaster{world.clock};
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.tcp.addReachableDevice(kRoaster, "R1000", "10.0.0.6:80", roaster.end);
    HighlightedDevices highlighted{world.set};
    int notifications = 0;
    auto subscription = highlighted.subscribe([&] { ++notifications; });

    EXPECT_EQ(highlighted.getHighlightedPhysicalID(), "");
    highlighted.setDeviceAtTop(kAmp);
    highlighted.setDeviceAtTop(kRoaster);
    highlighted.setDeviceAtTop(kAmp);
    // The top is the end of the list. Setting the amplifier again moves it there instead of adding
    // it twice, and each of the three calls notifies.
    EXPECT_EQ(highlighted.devices(), (std::vector<std::string>{kRoaster, kAmp}));
    EXPECT_EQ(notifications, 3);

    world.connect(kRoaster);
    EXPECT_EQ(highlighted.getHighlightedPhysicalID(), kRoaster);  // the amp is not browsed
    world.connect(kAmp);
    EXPECT_EQ(highlighted.getHighlightedPhysicalID(), kAmp);

    // Nothing highlighted yet: the device connected last.
    HighlightedDevices fresh{world.set};
    // An empty list falls back on the connection order, and the amplifier was connected after the
    // roaster.
    EXPECT_EQ(fresh.getHighlightedPhysicalID(), kAmp);
}

}  // namespace
}  // namespace ferlo
