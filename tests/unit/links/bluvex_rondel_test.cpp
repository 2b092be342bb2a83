/*
 * Tests the Bluvex and Rondel back-ends against a scripted central and a virtual clock.
 * Advertisements are turned into entries in the scan list and into a memory from physical ID to
 * peripheral address, which a later connection uses to find its peripheral. The connection tests
 * then move the clock from one wait to the next and play the peripheral's part through linkEvent
 * and notify. Where an attempt fails, the log line tells which step stopped it. Rondel gets a
 * single test, since its connection listens but always ends in the timeout here.
 */
#include "links/bluvex_communication_interface.h"
#include "links/bluvex_connection.h"
#include "links/rondel_communication_interface.h"
#include "links/rondel_connection.h"

#include "base/virtual_clock.h"
#include "ble_scripted_central.h"
#include "session/communication_interfaces_set.h"
#include "session/password_store.h"
#include "session/scan_devices_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::CapturedLog;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kService = "6E400001-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kWrite = "6E400002-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kNotify = "6E400003-B5A3-F393-E0A9-E50E24DCCA9E";

// Two names are passed because the scan falls back to the platform name when the advertised one is
// empty.
BleAdvertisement result(std::string address, std::string name, std::string platformName,
                        std::vector<std::string> services, Bytes data) {
    return BleAdvertisement{std::move(address), std::move(name), std::move(platformName), std::move(services),
                            std::move(data)};
}

class BluvexTest : public ::testing::Test {
protected:
    // The flag has to be set by hand, because an interface left as constructed counts as
    // unsupported.
    void start() {
        bluvex.supported = true;
        bluvex.initScanEngine(scanDevices, {});
    }

    // The clock and the central come first because the members below are built on them and must be
    // destroyed before them.
    VirtualClock clock;
    testing::ScriptedCentral central;
    ScanDevicesList scanDevices{clock};
    BluvexCommunicationInterface bluvex{clock, central};
    InMemoryPasswordStore passwords;
};

TEST_F(BluvexTest, UnsetFlagMeansUnsupportedAndNeverStarted) {
    CapturedLog log;
    // The radio is already on, so the absence of calls can only come from the unset flag.
    central.radio = BleRadioState::on;
    auto owned = std::make_unique<BluvexCommunicationInterface>(clock, central);
    // Taken before ownership moves into the set. Reading it later relies on the set keeping the
    // object although registration returned false.
    auto* link = owned.get();
    auto rondel = std::make_unique<RondelCommunicationInterface>(central);
    CommunicationInterfacesSet set(scanDevices);
    EXPECT_FALSE(set.registerInterface(std::move(rondel)));
    EXPECT_FALSE(set.registerInterface(std::move(owned)));
    set.startCommunicationInterfaces({});
    EXPECT_FALSE(link->isActive());
    EXPECT_TRUE(central.calls.empty());
    EXPECT_TRUE(
        log.contains("CommunicationInterface interface non supported by this platform: -- BLE interface "
                     "based on bluvex--"));
    EXPECT_TRUE(
        log.contains("CommunicationInterface interface non supported by this platform: -- BLE interface "
                     "based on rondel--"));
}

TEST_F(BluvexTest, ListsFormsAAndBBehindOtherPeripheralsAndRemembersTheirPeripheral) {
    start();
    // The phone has neither the service nor FF FF and is left out. The amp is listed by its six
    // bytes, and the nameless third one by the six bytes behind FF FF, under its platform name.
    // The fourth carries the same ID bytes together with the service, and the entry must still
    // lead to the peripheral ending in 03.
    bluvex.onScanResults({
        result("00:00:00:00:00:01", "Phone", "Phone", {"180F"}, {1, 2, 3, 4, 5, 6}),
        result("00:00:00:00:00:02", "Amp", "amp-platform", {kService}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
        result("00:00:00:00:00:03", "", "Roaster", {}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6}),
        result("00:00:00:00:00:04", "Odd", "Odd", {kService}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6}),
    });
    ASSERT_EQ(scanDevices.size(), 2u);
    EXPECT_EQ(scanDevices.findDevice("12:34:56:78:9A:BC")->name, "Amp");
    EXPECT_EQ(scanDevices.findDevice("01:02:03:04:05:06")->name, "Roaster");
    EXPECT_EQ(scanDevices.findDevice("01:02:03:04:05:06")->protocols[0].remoteId, "00:00:00:00:00:03");

    // The same device behind a new peripheral object.
    bluvex.onScanResults({result("00:00:00:00:00:09", "", "Roaster", {}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6})});
    // The memory is keyed by physical ID, so the new address replaces the old one and the size
    // stays at two.
    EXPECT_EQ(bluvex.bleDevicesMemory.size(), 2u);
    EXPECT_EQ(bluvex.deviceFor("01:02:03:04:05:06"), "00:00:00:00:00:09");
}

TEST_F(BluvexTest, ScanningFollowsTheAdapterAndSilentDevicesLeave) {
    CapturedLog log;
    start();
    // The scripted radio starts off, so starting the engine alone must not scan.
    EXPECT_TRUE(central.calls.empty());
    central.setRadioState(BleRadioState::on);
    central.setRadioState(BleRadioState::on);
    central.setRadioState(BleRadioState::other);
    central.setRadioState(BleRadioState::off);
    // Four state changes make just two calls: the repeated "on" starts no second scan, and "other"
    // followed by "off" stops it only once.
    EXPECT_EQ(central.calls, (std::vector<std::string>{"start scan", "stop scan"}));
    EXPECT_TRUE(log.contains("BluvexCommunicationInterface - START SCAN:"));
    EXPECT_TRUE(log.contains("BluvexCommunicationInterface - STOP SCAN:"));

    central.advertise(result("00:00:00:00:00:03", "", "Roaster", {}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6}));
    // The device was heard once. It is still listed after 25 seconds of silence and gone by 30.
    clock.advance(25000);
    EXPECT_EQ(scanDevices.size(), 1u);
    clock.advance(5000);
    EXPECT_EQ(scanDevices.size(), 0u);
    EXPECT_TRUE(log.contains("Bluvex SCAN, found an obsolete device: 01:02:03:04:05:06"));
}

class BluvexConnectionTest : public BluvexTest {
protected:
    static constexpr const char* kDevice = "00:00:00:00:00:03";
    static constexpr const char* kPhysicalID = "01:02:03:04:05:06";

    // The scan result has to come before a connection is made, since it is what links the physical
    // ID to the peripheral address. The radio can stay off for this.
    BluvexConnectionTest() {
        start();
        central.characteristics = {kNotify, kWrite};
        central.mtu = 23;
        bluvex.onScanResults({result(kDevice, "", "Roaster", {}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6})});
    }
    // The ID is captured by value because the connection may ask for it long after this call has
    // returned. The counters show how often each callback ran.
    std::unique_ptr<Connection> make(const std::string& physicalID) {
        return bluvex.createConnection(
            ConnectionContext{clock, passwords}, kDevice, {}, [physicalID] { return physicalID; }, "",
            [this] { ++changes; }, [this] { ++disconnects; }, [this] { ++connects; });
    }

    int changes = 0;
    int disconnects = 0;
    int connects = 0;
};

TEST_F(BluvexConnectionTest, ConnectsStepByStepAndWritesWithResponse) {
    CapturedLog log;
    auto connection = make(kPhysicalID);
    int done = 0;
    connection->connect([&] { ++done; });
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connecting);
    // Connecting is a chain of waits: settle, ask for the link, wait for the link event, settle,
    // set up, settle once more. Moving the clock by exactly one wait at a time shows which step
    // makes which call.
    clock.advance(BluvexConnection::kSettleBeforeConnect);
    EXPECT_EQ(central.calls.back(), std::string("connect ") + kDevice);
    central.linkEvent(kDevice, true);
    clock.advance(BluvexConnection::kSettleAfterConnect);
    EXPECT_TRUE(log.contains("BluvexConnection: device connected: 01:02:03:04:05:06 - initial MTU: 23"));
    // The link is up and the MTU known, but success is not reported before the last wait is over.
    EXPECT_EQ(connects, 0);
    clock.advance(BluvexConnection::kSettleBeforeNotify);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connected);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(connection->getAtomicPacketSize(), 15);

    std::string answer = "unset";
    connection->writeAndWaitForResponse("read root", {}, {}, [&](const std::string& text) { answer = text; });
    clock.advance(20);
    ASSERT_FALSE(central.written.empty());
    EXPECT_TRUE(central.written[0].withResponse);
    // A complete answer from another peripheral. If the sender were not compared, the request
    // would end with "n".
    central.notify(BleNotification{"00:00:00:00:00:04", std::vector<int>{'n', 0}});
    // The zero ends the answer and is not part of the text handed back.
    central.notify(BleNotification{kDevice, std::vector<int>{'o', 'k', 0}});
    clock.advance(100);
    EXPECT_EQ(answer, "ok");

    connection->closeConnection({});
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_EQ(central.calls.back(), std::string("disconnect ") + kDevice);
    // Closing must also release the notification subscription, or the closed connection would go
    // on receiving data.
    EXPECT_EQ(central.notificationListeners(), 0u);
}

TEST_F(BluvexConnectionTest, FailedAttemptsLogAndClose) {
    struct Case {
        const char* name;
        std::string physicalID;
        std::function<void(testing::ScriptedCentral&)> script;
        const char* line;
    };
    // Each case spoils one step of the attempt. The first ID was never scanned, so no peripheral
    // belongs to it. An MTU of 0 arrives from the central without an error, so the connection has
    // to reject the number itself.
    const Case cases[] = {
        {"unknownDevice", "99:99:99:99:99:99", [](auto&) {},
         "BluvexConnection: BUG - cannot retrieve device from MAC."},
        {"connectRefused", kPhysicalID, [](auto& t) { t.connectError = "busy"; },
         "BluvexConnection: can't connect: busy"},
        {"neverConnected", kPhysicalID, [](auto&) {}, "BluvexConnection: timeout in connection."},
        {"noMtu", kPhysicalID, [](auto& t) { t.mtu = 0; }, "BluvexConnection: Invalid MTU after connection."},
        {"noCharacteristics", kPhysicalID, [](auto& t) { t.characteristics = {kNotify}; },
         "BluvexConnection: device: 01:02:03:04:05:06 - can not find characteristics. "},
        {"notifyRefused", kPhysicalID, [](auto& t) { t.subscribeError = "denied"; },
         "BluvexConnection - exception: denied"},
    };
    for (const auto& c : cases) {
        // The central is shared by the cases, so each one starts from working settings; a leftover
        // "busy" would stop the later attempts before they reached their own step.
        central.connectError.clear();
        central.mtu = 23;
        central.characteristics = {kNotify, kWrite};
        central.subscribeError.clear();
        c.script(central);
        disconnects = 0;
        connects = 0;
        CapturedLog log;
        auto connection = make(c.physicalID);
        connection->connect({});
        clock.advance(BluvexConnection::kSettleBeforeConnect);
        // The link event is also sent after attempts that have failed already, and it must not
        // bring them back.
        if (std::string(c.name) != "neverConnected") central.linkEvent(kDevice, true);
        clock.advance(BluvexConnection::kConnectTimeout + 5000);
        EXPECT_TRUE(log.contains(c.line)) << c.name;
        EXPECT_EQ(connection->connectionState, ConnectionCondition::idle) << c.name;
        // The clock has run past the timeout by now, so a count of one also shows that a failure
        // is not reported a second time when that moment passes.
        EXPECT_EQ(disconnects, 1) << c.name;
        EXPECT_EQ(connects, 0) << c.name;
        // linkEvent marked the address as connected, and an attempt that failed early need not
        // have disconnected it. The next case must not start with the link up.
        central.connected.clear();
    }
}

TEST(Rondel, ItsConnectionTimesOutAndNeverWrites) {
    VirtualClock clock;
    InMemoryPasswordStore passwords;
    testing::ScriptedCentral central;
    RondelCommunicationInterface rondel(central);
    EXPECT_FALSE(rondel.isSupported());
    rondel.supported = true;
    int disconnects = 0;
    auto connection = rondel.createConnection(ConnectionContext{clock, passwords}, "AA:BB", {}, {}, "", {},
                                              [&] { ++disconnects; }, {});
    CapturedLog log;
    connection->connect({});
    // connect returns without doing anything visible; the attempt begins only after the start
    // delay.
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    clock.advance(RondelConnection::kStartDelay);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connecting);
    EXPECT_TRUE(central.listensForConnectionEvents("AA:BB"));
    central.linkEvent("AA:BB", true);  // not acted on
    std::string answer = "unset";
    // Asked while still connecting. The caller must get an empty answer by the time the attempt
    // ends, not be left waiting with "unset".
    connection->writeAndWaitForResponse("read root", {}, {}, [&](const std::string& text) { answer = text; });
    clock.advance(RondelConnection::kConnectTimeout);
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(log.contains("RondelConnection: timeout in connection."));
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_EQ(disconnects, 1);
    // The timeout has to drop the listener as well, so that a late link event finds nobody.
    EXPECT_FALSE(central.listensForConnectionEvents("AA:BB"));
}

}  // namespace
}  // namespace ferlo
