/*
 * Drives a device set over in-memory links and checks what a connection goes through: choose a
 * link, probe, browse, build and store the tree, then poll. The tests announce scripted devices,
 * ask for a connection by physical ID, advance the virtual clock so that the work runs, then look
 * at the device object, the store, the log and the requests the device end recorded. No real time
 * passes, so an expectation holds only after enough settling: the default 300 ms covers a connect,
 * two probes and a browse, and tests of timeouts or polling add their own waits.
 */
#include "session/device_connections.h"

#include "devices_world.h"
#include "session/connections_set.h"
#include "tree/node.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::DevicesWorld;
using testing::ScriptedDevice;

using testing::kAmp;
using testing::kRoaster;

class DeviceConnectionsTest : public ::testing::Test {
protected:
    DevicesWorld world;
    ScriptedDevice amp{world.clock};
};

TEST_F(DeviceConnectionsTest, FirstBrowseBuildsTheTreeAndStartsANewSession) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    const Millis connectedAt = world.clock.now();

    auto& device = world.connect(kAmp);

    ASSERT_TRUE(device.isBrowsed());
    ASSERT_NE(device.nodesSystem, nullptr);
    EXPECT_NE(device.getNodeFromPath("root\\app\\vol"), nullptr);
    ASSERT_TRUE(device.firstBrowsedAt);
    EXPECT_GE(*device.firstBrowsedAt, connectedAt);
    EXPECT_EQ(world.store.getBrowseResponse(kAmp), amp.browse);
    EXPECT_EQ(world.tcp.connectionNames, std::vector<std::string>{"FX50"});
    // The screen starts at the app folder, on its first tab at the deepest level.
    EXPECT_EQ(device.folderController.rootNodePath, "root\\app");
    // Two steps down from root\app: chain is its first tab and gate is chain's first sub-tab. gate
    // has no tabs of its own, so the descent ends there.
    EXPECT_EQ(device.folderController.getSelectedFolder(), "root\\app\\chain\\gate");
    // Browsed links poll.
    world.settle(100);
    // count compares whole requests, so the probe "read root\sys\_name" is not mistaken for the
    // poll "read root".
    EXPECT_GT(amp.count("read root"), 0U);
    EXPECT_TRUE(world.log.contains("DeviceConnections - connect - onConnect (" + std::string(kAmp) +
                                   " - TcpStandIn): detected a connection"));
}

TEST_F(DeviceConnectionsTest, OnlyABrowseWithNoOtherLinkUpResetsSessionDataAndFirmwareHandler) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    auto& device = world.connect(kAmp);
    ASSERT_TRUE(device.isBrowsed());
    const auto firstRun = *device.firstBrowsedAt;
    const auto firstHandler = device.fwUpdateHandler->instance;

    device.setSessionDataItem("builderMode", std::string("edit"));
    // createOnly leaves an existing entry as it is, so "edit" survives this write of "view".
    device.setSessionDataItem("builderMode", std::string("view"), /*createOnly=*/true);
    EXPECT_EQ(std::any_cast<std::string>(*device.getSessionDataItem("builderMode")), "edit");

    // A second link joins the running session: nothing starts over.
    ScriptedDevice ampOverUsb{world.clock};
    // Same physical ID as the TCP device, so this is one more link to that device and not a second
    // device. Serial has the higher priority (4 against 2), so the next addConnection picks it
    // although TCP is already up.
    world.serial.addReachableDevice(kAmp, "FX50", "ttyUSB0", ampOverUsb.end);
    world.set.addConnection(kAmp);
    world.settle();
    ASSERT_EQ(device.connections.size(), 2U);
    // Without this check the unchanged values below could simply mean that the second link never
    // got as far as its browse.
    ASSERT_TRUE(device.connections[1]->browsed);
    EXPECT_EQ(*device.firstBrowsedAt, firstRun);
    EXPECT_EQ(device.fwUpdateHandler->instance, firstHandler);
    EXPECT_TRUE(device.getSessionDataItem("builderMode"));

    // Both links go; the tree and the folder choice survive the gap.
    device.disconnect();
    world.settle();
    EXPECT_TRUE(device.connections.empty());
    EXPECT_FALSE(device.isConnected());
    EXPECT_NE(device.nodesSystem, nullptr);

    // Coming back with no other link up is a first browse again.
    world.set.addConnection(kAmp);
    world.settle();
    ASSERT_TRUE(device.isBrowsed());
    // The first browse was stamped at 1000300 at the latest. Three settles of 300 ms put the
    // reconnect at 1000900, so the new stamp has to be greater.
    EXPECT_GT(*device.firstBrowsedAt, firstRun);
    EXPECT_NE(device.fwUpdateHandler->instance, firstHandler);
    EXPECT_FALSE(device.getSessionDataItem("builderMode"));
}

// One pairing of priorities: the first goes to tcp, the second to serial. tcp is the link
// announced first in every case.
struct LinkPreferenceCase {
    const char* title;
    int firstPriority;
    int secondPriority;
    bool secondChosen;
};

class LinkPreferenceTest : public ::testing::TestWithParam<LinkPreferenceCase> {};

TEST_P(LinkPreferenceTest, ConnectsOverTheBestLinkOfTheScanEntry) {
    const auto& param = GetParam();
    DevicesWorld world;
    world.tcp.priority = param.firstPriority;
    world.serial.priority = param.secondPriority;
    ScriptedDevice overFirst{world.clock};
    ScriptedDevice overSecond{world.clock};
    // Reported over "tcp" first, so it is the entry's first link.
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", overFirst.end);
    world.serial.addReachableDevice(kAmp, "FX50", "ttyUSB0", overSecond.end);

    auto& device = world.connect(kAmp);

    ASSERT_EQ(device.connections.size(), 1U);
    auto* expected = param.secondChosen ? &world.serial : &world.tcp;
    EXPECT_EQ(device.connections[0]->communicationInterface, expected);
    EXPECT_TRUE(device.isBrowsed());
    // The link that lost must not even have been probed, so its device end has seen no request.
    EXPECT_EQ((param.secondChosen ? overFirst : overSecond).end.requests().size(), 0U);
}

// The higher number wins: 2 against 4 takes serial, 4 against 2 takes tcp. At 2 against 2 the link
// reported first stays, so a later one needs a strictly higher priority. The titles become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Links, LinkPreferenceTest,
                         ::testing::Values(LinkPreferenceCase{"SerialOverTcp", 2, 4, true},
                                           LinkPreferenceCase{"SerialFoundFirst", 4, 2, false},
                                           LinkPreferenceCase{"EqualPrioritiesFirstLinkWins", 2, 2, false}),
                         [](const auto& info) { return std::string(info.param.title); });

// The clock does not move between the two calls, so the second one meets a link that is still
// connecting. That already counts as active: the call is logged and dropped.
TEST_F(DeviceConnectionsTest, ConnectingAnAlreadyActiveLinkDoesNothing) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.set.addConnection(kAmp);
    world.set.addConnection(kAmp);  // while the first is still connecting
    world.settle();

    auto* device = world.set.getDevice(kAmp);
    EXPECT_EQ(device->connections.size(), 1U);
    EXPECT_EQ(world.tcp.connectionNames.size(), 1U);
    EXPECT_TRUE(world.log.contains("DeviceConnections: trying to connect to an already active connection."));
    EXPECT_EQ(world.set.devices().size(), 1U);
}

// probeAnswers are played in order and then followed by the good answer, so an empty list means
// that the first probe succeeds. A case with browsed set to false must list at least one answer,
// because the test reads the last one.
struct ProbeCase {
    const char* title;
    std::vector<std::string> probeAnswers;
    bool browsed;
    std::size_t probesSent;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, ProbesTwiceBeforeGivingUp) {
    const auto& param = GetParam();
    DevicesWorld world;
    ScriptedDevice amp{world.clock};
    amp.probeAnswers.assign(param.probeAnswers.begin(), param.probeAnswers.end());
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);

    auto& device = world.connect(kAmp);

    EXPECT_EQ(amp.count("read root\\sys\\_name"), param.probesSent);
    EXPECT_EQ(device.isBrowsed(), param.browsed);
    EXPECT_EQ(amp.count("browse root"), param.browsed ? 1U : 0U);
    const std::string failure = "DeviceConnections - connect - onConnect: received a non valid dummyResponse: ";
    if (param.browsed) {
        EXPECT_TRUE(world.log.startingWith(failure).empty());
    } else {
        // One log line for the whole attempt, carrying the last answer: after "ERR busy" and "ERR
        // still busy" it names just the second.
        EXPECT_EQ(world.log.startingWith(failure), std::vector<std::string>{failure + param.probeAnswers.back()});
        EXPECT_TRUE(device.connections.empty());
        EXPECT_EQ(device.nodesSystem, nullptr);
    }
}

// Two bad answers use up both probes. With "booting" alone the script is empty at the second
// probe, so the good answer comes and the browse follows.
INSTANTIATE_TEST_SUITE_P(Answers, ProbeTest,
                         ::testing::Values(ProbeCase{"TwoBadAnswersClose", {"ERR busy", "ERR still busy"}, false, 2},
                                           ProbeCase{"SecondTrySucceeds", {"booting"}, true, 2},
                                           ProbeCase{"FirstTrySucceeds", {}, true, 1}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(DeviceConnectionsTest, AProbeThatTimesOutClosesTheLinkWithoutASecondWait) {
    amp.end.behaviour.answers = false;
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);

    world.set.addConnection(kAmp);
    // The wait has to outlast the answer timeout; the extra 200 ms leave room for opening the link
    // and for the close that follows.
    world.settle(Connection::kAnswerTimeout + 200);

    auto* device = world.set.getDevice(kAmp);
    // The exchange gave up and closed the link; the second probe finds it closed.
    EXPECT_EQ(amp.count("read root\\sys\\_name"), 1U);
    EXPECT_TRUE(device->connections.empty());
    EXPECT_TRUE(world.log.contains("DeviceConnections - connect - onConnect: received a non valid dummyResponse: "));
}

// invalidTreeLogged separates two refusals: an answer that is no tree at all, and one that has a
// root row but leaves the tree without a node. Only the second gets the "nodesSystem non valid"
// line.
struct RefusedBrowseCase {
    const char* title;
    std::string browseAnswer;
    bool invalidTreeLogged;
};

class RefusedBrowseTest : public ::testing::TestWithParam<RefusedBrowseCase> {};

TEST_P(RefusedBrowseTest, ClosesTheLinkAndKeepsWhatTheStoreHad) {
    const auto& param = GetParam();
    DevicesWorld world;
    ScriptedDevice amp{world.clock, param.browseAnswer};
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.store.cacheAlias(kAmp, "Stage left");
    // Stored before connecting, as if from an earlier session; the refused answer must not
    // overwrite it.
    world.store.cacheBrowseResponse(kAmp, testing::kSmallBrowse);

    auto& device = world.connect(kAmp);

    EXPECT_FALSE(device.isBrowsed());
    EXPECT_TRUE(device.connections.empty());
    EXPECT_EQ(device.nodesSystem, nullptr);
    EXPECT_EQ(world.log.contains("DeviceConnections - connect (" + std::string(kAmp) +
                                 " - TcpStandIn): nodesSystem non valid, will disconnect."),
              param.invalidTreeLogged);
    // Nothing usable came: the device list goes on showing what it knew.
    EXPECT_EQ(world.store.getAlias(kAmp), "Stage left");
    EXPECT_EQ(world.set.getCachedBrowseResponse(kAmp), testing::kSmallBrowse);
    world.settle(100);
    EXPECT_EQ(amp.count("read root"), 0U);
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedBrowseTest,
                         ::testing::Values(RefusedBrowseCase{"NotATree", "ERR unknown command", false},
                                           RefusedBrowseCase{"RootRowOfTheWrongTypeBuildsNoNode",
                                                             R"(root:{"type":"float","value":1.0})", true}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(DeviceConnectionsTest, AnEmptyTreeClosesThatInterfacesLinksAndSparesTheRunningTree) {
    // Browsed over serial first; then a TCP link answers with a tree that
    // builds no node.
    ScriptedDevice ampOverUsb{world.clock};
    world.serial.addReachableDevice(kAmp, "FX50", "ttyUSB0", ampOverUsb.end);
    auto& device = world.connect(kAmp);
    ASSERT_TRUE(device.isBrowsed());

    // Takes serial out of the scan entry, so that the next addConnection has to pick TCP. The open
    // serial link is not closed by this, as the checks below show.
    world.serial.removeReachableDevice("ttyUSB0");
    amp.browse = R"(root:{"type":"enum"})";
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.set.addConnection(kAmp);
    world.settle();

    // The TCP link got past its probe and was browsed, so it was the empty tree that closed it.
    EXPECT_EQ(amp.count("browse root"), 1U);
    ASSERT_EQ(device.connections.size(), 1U);
    EXPECT_EQ(device.connections[0]->communicationInterface, &world.serial);
    EXPECT_FALSE(device.isConnectedToInterface(&world.tcp));
    // The serial link goes on with the tree it browsed.
    EXPECT_TRUE(device.isBrowsed());
    EXPECT_NE(device.getNodeFromPath("root\\app\\vol"), nullptr);
    EXPECT_EQ(world.store.getBrowseResponse(kAmp), testing::kSmallBrowse);
}

TEST_F(DeviceConnectionsTest, TheStoreKeepsTheDevicesAliasAcrossBrowsesAndFollowsItsChanges) {
    // The store shows the alias while the device is away; a browse must not
    // wipe it.
    world.store.cacheAlias(kAmp, "Stage");
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);

    auto& device = world.connect(kAmp);
    ASSERT_TRUE(device.isBrowsed());
    EXPECT_EQ(world.store.getAlias(kAmp), "Stage");
    EXPECT_EQ(device.knownAlias, "Stage");
    EXPECT_FALSE(world.log.contains("DeviceConnections: detected alias change, going to cache it."));

    // Renamed on the device: the poll brings it, the tick caches it.
    amp.pollAnswer = R"(root\sys\alias:{"value":"Rehearsal"})";
    world.settle(100);
    EXPECT_EQ(world.store.getAlias(kAmp), "Rehearsal");
    EXPECT_EQ(device.knownAlias, "Rehearsal");
    EXPECT_EQ(world.log.count("DeviceConnections: detected alias change, going to cache it."), 1U);

    // Browsed again after a rename made elsewhere: the new name is stored at once.
    device.disconnect();
    world.settle();
    amp.browse = testing::rows({R"(root:{"type":"item"})", R"(root\sys:{"type":"item"})",
                                R"(root\sys\alias:{"type":"item","value":"Studio"})"});
    // Without this the poll would go on reporting "Rehearsal" and could replace the "Studio" that
    // the browse brings.
    amp.pollAnswer.clear();
    world.set.addConnection(kAmp);
    world.settle();
    ASSERT_TRUE(device.isBrowsed());
    EXPECT_EQ(world.store.getAlias(kAmp), "Studio");
}

TEST_F(DeviceConnectionsTest, LastConnectedDeviceIsTheLatestRunOfBrowsedLinks) {
    ScriptedDevice roaster{world.clock};
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.tcp.addReachableDevice(kRoaster, "R1000", "10.0.0.6:80", roaster.end);
    EXPECT_EQ(world.set.getLastConnectedDevice(), "");

    // Browsed in the same instant: the device created first wins.
    world.set.addConnection(kRoaster);
    world.set.addConnection(kAmp);
    // Both connections were started at one clock value and run through the same settle, so their
    // browses get equal stamps. The ASSERT below makes sure that the tie is real.
    world.settle();
    auto& ampDevice = *world.set.getDevice(kAmp);
    auto& roasterDevice = *world.set.getDevice(kRoaster);
    ASSERT_EQ(ampDevice.firstBrowsedAt, roasterDevice.firstBrowsedAt);
    EXPECT_EQ(world.set.getLastConnectedDevice(), kRoaster);

    // The amp starts a new run later.
    ampDevice.disconnect();
    world.settle();
    EXPECT_EQ(world.set.getLastConnectedDevice(), kRoaster);
    world.set.addConnection(kAmp);
    world.settle();
    EXPECT_EQ(world.set.getLastConnectedDevice(), kAmp);

    // A device that is not browsed is passed over, however recent.
    ampDevice.disconnect();
    world.settle();
    // The amp ran last but has no browsed link now, so the answer falls back to the roaster.
    EXPECT_EQ(world.set.getLastConnectedDevice(), kRoaster);
    roasterDevice.disconnect();
    world.settle();
    EXPECT_EQ(world.set.getLastConnectedDevice(), "");
}

TEST_F(DeviceConnectionsTest, NodeIsReadOnlyByTheLeadingUnderscore) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.connect(kAmp);

    // Three answers are possible: true for a node whose name starts with an underscore, false for
    // one whose name does not, and empty when the path or the device is unknown. The roaster is
    // never connected here, so even a path that the amp has gives an empty answer.
    const struct {
        const char* id;
        const char* path;
        std::optional<bool> expected;
    } cases[] = {
        {kAmp, "root\\sys\\_name", true},
        {kAmp, "root\\sys\\alias", false},
        {kAmp, "root\\sys\\nothing", std::nullopt},
        {kRoaster, "root\\sys\\_name", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(world.set.nodeIsReadOnly(c.id, c.path), c.expected) << c.path;
}

TEST_F(DeviceConnectionsTest, WithoutTheDeviceOrItsTreeTheSetAnswersNeutrally) {
    // A device exists (its connect failed) but has no tree yet.
    amp.probeAnswers = {"no", "no"};
    // The two bad answers use up both probes, so the connect gives up before the browse: the
    // device object exists, its tree does not.
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.connect(kAmp);
    ASSERT_NE(world.set.getDevice(kAmp), nullptr);

    // The amp stands for a device without a tree, the roaster for an ID the set has not met; both
    // must get the same neutral answers.
    for (const std::string id : {kAmp, kRoaster}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(world.set.getNodeFromPath(id, "root"), nullptr);
        EXPECT_FALSE(world.set.isConnected(id));
        EXPECT_FALSE(world.set.isBrowsed(id));
        EXPECT_FALSE(world.set.isLoading(id));
        EXPECT_FALSE(world.set.requiresPassword(id));
        EXPECT_TRUE(world.set.getControllersOf(id, "root\\app\\vol").empty());
        EXPECT_TRUE(world.set.getMultiControllers(id).empty());
        EXPECT_EQ(world.set.getSelectedFolder(id), nullptr);
        EXPECT_EQ(world.set.getFolderControllerRootNode(id), nullptr);
        // The result is an optional, so EXPECT_FALSE checks that nothing is stored, not that a
        // stored value is false. The check at the end of the test compares with false itself.
        EXPECT_FALSE(world.set.getVFolderVisibility(id, "root\\app"));
        EXPECT_FALSE(world.set.getSessionDataItem(id, "builderMode"));
        EXPECT_FALSE(world.set.getCachedBrowseResponse(id));
        world.set.transmitMessage(id, "read root");
        world.set.requestPriority(id);
        world.set.setSelectedFolder(id, "root\\app");
    }
    // A device without connections has nothing insecure about it.
    EXPECT_TRUE(world.set.isSecure(kAmp));
    EXPECT_FALSE(world.set.isSecure(kRoaster));
    EXPECT_NE(world.set.getFWUpdateHandler(kAmp), nullptr);
    EXPECT_EQ(world.set.getFWUpdateHandler(kRoaster), nullptr);
    // Matched letter for letter, "noesSystem" included, so this text and the logged one have to
    // change together.
    EXPECT_TRUE(world.log.contains("DeviceConnections: setSelectedFolder called when noesSystem is null. ERROR"));
    // Per-device state kept for screens works without a tree.
    world.set.setVFolderVisibility(kAmp, "root\\app\\ctl", false);
    EXPECT_EQ(world.set.getVFolderVisibility(kAmp, "root\\app\\ctl"), false);
}

TEST_F(DeviceConnectionsTest, SelectingAFolderOrRootNeedsANodeThatResolves) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    world.connect(kAmp);

    world.set.setSelectedFolder(kAmp, "root\\app\\gone");
    world.set.setFolderControllerRootNode(kAmp, "root\\app\\gone");
    EXPECT_TRUE(world.log.contains("DeviceConnections: setSelectedFolder called with a non findable node. ERROR"));
    EXPECT_TRUE(
        world.log.contains("DeviceConnections: setFolderControllerRootNode called with a non findable node. ERROR"));
    EXPECT_EQ(world.set.getSelectedFolder(kAmp)->getPath(), "root\\app\\chain\\gate");
    EXPECT_EQ(world.set.getFolderControllerRootNode(kAmp)->getPath(), "root\\app");

    world.set.setSelectedFolder(kAmp, "root\\app\\tools");
    world.set.setFolderControllerRootNode(kAmp, "root\\app\\tools");
    // The selection goes on down to the first sub-tab, tuner, while the root stays at the very
    // node that was asked for.
    EXPECT_EQ(world.set.getSelectedFolder(kAmp)->getPath(), "root\\app\\tools\\tuner");
    EXPECT_EQ(world.set.getFolderControllerRootNode(kAmp)->getPath(), "root\\app\\tools");
}

TEST_F(DeviceConnectionsTest, MessagesGoOutOnlyOverBrowsedLinksAndPriorityPausesThePoll) {
    world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
    auto& device = world.connect(kAmp);

    // The script has no answer for a write and returns an empty one; the request is still recorded
    // and can be counted.
    world.set.transmitMessage(kAmp, R"(write root\app\vol:{"value":0.250000})");
    world.settle(200);
    EXPECT_EQ(amp.count(R"(write root\app\vol:{"value":0.250000})"), 1U);

    // A poll already queued still goes; after it the link stays quiet.
    world.set.requestPriority(kAmp);
    world.settle(200);
    const auto pollsBefore = amp.count("read root");
    // Polls show up within 100 ms elsewhere in these tests, so an unchanged count after 2000 ms
    // means that polling has really stopped.
    world.settle(2000);
    EXPECT_EQ(amp.count("read root"), pollsBefore);
    world.set.releasePriority(kAmp);
    world.settle(100);
    EXPECT_GT(amp.count("read root"), pollsBefore);
    EXPECT_TRUE(device.isSecure());
}

}  // namespace
}  // namespace ferlo
