/*
 * Drives a Tessel Bluetooth link end to end against a scripted radio and a virtual clock, so that
 * nothing happens until a test pushes an event in or advances time. Advertisements pass through
 * the interface's device cache into the shared scan list, while radio state changes become queued
 * scan operations. The connection tests then take one link through connect, link event, delayed
 * setup and message exchange, and through the ways it can end. Order matters throughout: the radio
 * state is set before the scan engine starts, and a connection can write only once the setup delay
 * has passed.
 */
#include "links/tessel_communication_interface.h"
#include "links/tessel_connection.h"

#include "base/virtual_clock.h"
#include "ble_scripted_central.h"
#include "session/password_store.h"
#include "session/scan_devices_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::CapturedLog;
using Bytes = std::vector<std::uint8_t>;

// The identifiers differ in letter case, and one packet below gives the service in lower case
// inside braces, so recognising the service has to ignore both case and braces.
constexpr const char* kService = "6E400001-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kWrite = "6e400002-b5a3-f393-e0a9-e50e24dcca9e";
constexpr const char* kNotify = "6E400003-B5A3-F393-E0A9-E50E24DCCA9E";
constexpr const char* kPhysicalID = "A3:C7:1B:F4:A2:E1";
// The bytes of kPhysicalID in the same order. Sent together with kService they become the device's
// macAddress, which is separate from the radio address the packet came from.
const Bytes kFormA{0xA3, 0xC7, 0x1B, 0xF4, 0xA2, 0xE1};

BleAdvertisement advertisement(std::string address, std::string name, std::vector<std::string> services, Bytes data) {
    return BleAdvertisement{std::move(address), std::move(name), "", std::move(services), std::move(data)};
}

// Base fixture for the scanning tests. The clock, central and scan list are declared before the
// interface that uses them, so they are built first and destroyed last; keep that order when
// adding members.
class TesselTest : public ::testing::Test {
protected:
    TesselTest() {
        // The lambda reads the use member at each call, so a test changes the reported use of
        // every device simply by assigning it.
        tessel.setDeviceUseQuery([this](const std::string&) { return use; });
    }

    // The radio state has to be in place before initScanEngine, because the engine acts on the
    // state it finds: with on it requests a scan at once, with off it queues nothing.
    void start(BleRadioState radio) {
        central.radio = radio;
        tessel.initScanEngine(scanDevices, {});
    }
    // An address recognised and named: the name only counts from the second packet.
    void listDevice(const std::string& address = "c4:4f:33:0a:1b:2c") {
        // This packet creates the cache entry and supplies the identifier. The next one carries
        // neither service nor data, so it is accepted only because its address is already cached.
        central.advertise(advertisement(address, "", {kService}, kFormA));
        central.advertise(advertisement(address, "Roaster", {}, {}));
    }
    // The central records its calls of different kinds in one list; keeping those that contain
    // "scan" lets a test compare scan order without the rest.
    std::vector<std::string> scanCalls() const {
        std::vector<std::string> result;
        for (const auto& call : central.calls) {
            if (call.find("scan") != std::string::npos) result.push_back(call);
        }
        return result;
    }

    VirtualClock clock;
    testing::ScriptedCentral central;
    ScanDevicesList scanDevices{clock};
    TesselCommunicationInterface tessel{clock, central};
    ble::DeviceUse use = ble::DeviceUse::none;
};

TEST_F(TesselTest, ListsADeviceOnceAddressIdentifierAndNameAreKnown) {
    start(BleRadioState::on);
    // The name of the packet that creates the cache entry is not taken.
    central.advertise(
        advertisement("c4:4f:33:0a:1b:2c", "Roaster", {"{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"}, kFormA));
    // The entry is cached but not listed, although this one packet held address, identifier and
    // name.
    EXPECT_EQ(scanDevices.size(), 0u);
    ASSERT_EQ(tessel.devicesCache.size(), 1u);
    // The cache stores the radio address in upper case whatever the packet used, and the same
    // spelling later appears as remoteId.
    EXPECT_EQ(tessel.devicesCache[0].address, "C4:4F:33:0A:1B:2C");
    EXPECT_EQ(tessel.devicesCache[0].macAddress, kPhysicalID);

    central.advertise(advertisement("c4:4f:33:0a:1b:2c", "Roaster", {}, {}));
    ASSERT_EQ(scanDevices.size(), 1u);
    // The list is searched by the address from the manufacturer data; the radio address is found
    // only inside the protocol entry, next to the interface that reported it.
    const auto* entry = scanDevices.findDevice(kPhysicalID);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "Roaster");
    ASSERT_EQ(entry->protocols.size(), 1u);
    EXPECT_EQ(entry->protocols[0].remoteId, "C4:4F:33:0A:1B:2C");
    EXPECT_EQ(entry->protocols[0].communicationInterface, &tessel);
}

TEST_F(TesselTest, DevicesMissingANameOrAnIdentifierAreCachedButNeverListed) {
    start(BleRadioState::on);
    // Never named.
    for (int i = 0; i < 3; ++i) central.advertise(advertisement("11:11:11:11:11:11", "", {kService}, kFormA));
    // Form B, named, but manufacturer data that carries no address afterwards.
    central.advertise(advertisement("22:22:22:22:22:22", "", {}, {0xFF, 0xFF, 1, 2, 3, 4, 5, 6}));
    // Form B needs no listed service: FF FF followed by 1 to 6 gave 01:02:03:04:05:06. The three
    // bytes sent here form no address, and they must not erase the one already cached.
    central.advertise(advertisement("22:22:22:22:22:22", "Amp", {}, {1, 2, 3}));
    EXPECT_EQ(tessel.devicesCache[1].macAddress, "01:02:03:04:05:06");
    // Service listed, but data neither form.
    central.advertise(advertisement("33:33:33:33:33:33", "", {kService}, {1, 2, 3, 4, 5, 6, 7}));
    // Seven bytes fit neither form. The service alone is enough for a cache entry, but without an
    // identifier even the name in this second packet does not get the device listed.
    central.advertise(advertisement("33:33:33:33:33:33", "Amp", {kService}, {1, 2, 3, 4, 5, 6, 7}));
    // Not one of ours at all.
    central.advertise(advertisement("44:44:44:44:44:44", "Phone", {"180F"}, kFormA));

    // The phone is the one left out: its bytes would make a valid form A address, but it
    // advertises a different service, so it gets no entry.
    EXPECT_EQ(tessel.devicesCache.size(), 3u);
    EXPECT_EQ(scanDevices.size(), 1u);  // the form-B device, under the address it first gave
    EXPECT_NE(scanDevices.findDevice("01:02:03:04:05:06"), nullptr);
}

TEST_F(TesselTest, ASilentDeviceLeavesAfterThirtySecondsUnlessInUse) {
    start(BleRadioState::off);
    struct Case {
        const char* name;
        ble::DeviceUse use;
        bool listedAfter;
    };
    for (const auto& c : {Case{"unused", ble::DeviceUse::none, false}, Case{"loading", ble::DeviceUse::loading, true},
                          Case{"connected", ble::DeviceUse::connected, true}}) {
        // A fresh log for each case, so a removal line from an earlier case cannot satisfy or
        // spoil the check below.
        CapturedLog log;
        use = c.use;
        listDevice();
        clock.advance(29000);
        listDevice();  // seen again: the 30 seconds start over
        // Counted from the start of the case, the device is seen at 0 s and 29 s. At 58 s it has
        // been silent for 29 s and is still listed; the step to 59 s completes the thirty.
        clock.advance(29000);
        EXPECT_NE(scanDevices.findDevice(kPhysicalID), nullptr) << c.name;
        clock.advance(1000);
        EXPECT_EQ(scanDevices.findDevice(kPhysicalID) != nullptr, c.listedAfter) << c.name;
        EXPECT_EQ(log.contains(std::string("BLE_SCAN: found an obsolete device: ") + kPhysicalID), !c.listedAfter)
            << c.name;
        if (c.use == ble::DeviceUse::connected) {
            // Refreshed by the task: it stays after the use ends, until 30 s of silence.
            use = ble::DeviceUse::none;
            clock.advance(29000);
            EXPECT_NE(scanDevices.findDevice(kPhysicalID), nullptr);
            clock.advance(1000);
            EXPECT_EQ(scanDevices.findDevice(kPhysicalID), nullptr);
        }
        // Ending the use and waiting 60 s, twice the limit, lets a device that its use had kept
        // drop out, so the next case begins without it.
        use = ble::DeviceUse::none;
        clock.advance(60000);
    }
}

TEST_F(TesselTest, RadioChangesQueueScanOperationsCarriedOutOnePerSecond) {
    start(BleRadioState::off);
    EXPECT_TRUE(tessel.pendingScanOperations.empty());
    // Off with nothing ever started: nothing to stop.
    central.setRadioState(BleRadioState::other);
    // A stop is queued only when a scan was requested before, so this off adds nothing.
    central.setRadioState(BleRadioState::off);
    EXPECT_TRUE(tessel.pendingScanOperations.empty());

    central.setRadioState(BleRadioState::on);
    central.setRadioState(BleRadioState::off);
    central.setRadioState(BleRadioState::on);
    // Opposite operations are not cancelled against each other: each change stays in the queue in
    // order. The extra parentheses keep the commas inside the braces from being read as further
    // macro arguments.
    EXPECT_EQ(tessel.pendingScanOperations,
              (std::deque{StartAndStopOperations::start, StartAndStopOperations::stop, StartAndStopOperations::start}));
    clock.advance(1000);
    EXPECT_EQ(scanCalls(), std::vector<std::string>{"start scan"});
    clock.advance(1000);
    clock.advance(1000);
    EXPECT_EQ(scanCalls(), (std::vector<std::string>{"start scan", "stop scan", "start scan"}));

    // on, other, on: a single start.
    central.setRadioState(BleRadioState::other);
    central.setRadioState(BleRadioState::on);
    central.setRadioState(BleRadioState::other);
    central.setRadioState(BleRadioState::on);
    // Going to other queues no stop, yet coming back to on asks for a new start even though a scan
    // was running. The second round adds no duplicate.
    EXPECT_EQ(tessel.pendingScanOperations, std::deque{StartAndStopOperations::start});
    // Carries out the pending start, so that the stop checked next is alone in the queue.
    clock.advance(1000);

    // Turning the radio off while scanning stops the scan.
    central.setRadioState(BleRadioState::off);
    EXPECT_EQ(tessel.pendingScanOperations, std::deque{StartAndStopOperations::stop});
}

TEST_F(TesselTest, StartsScanningWhenTheRadioIsOnAndLogsScanFailures) {
    CapturedLog log;
    central.scanError = "adapter busy";
    start(BleRadioState::on);
    // The flag is already set before the queued start has run. It records the request, not the
    // outcome, which is why the later off still leads to a stop after the start has failed.
    EXPECT_TRUE(tessel.scanStarted);
    clock.advance(1000);
    central.setRadioState(BleRadioState::off);
    clock.advance(1000);
    // The prefix ends in a colon and a space, so it leaves out the BleState line, which has a full
    // stop after the name and is checked separately.
    EXPECT_EQ(log.startingWith("TesselCommunicationInterface: "),
              (std::vector<std::string>{"TesselCommunicationInterface: start scanning!",
                                        "TesselCommunicationInterface: ERROR in start scanning : adapter busy",
                                        "TesselCommunicationInterface: stop scanning!",
                                        "TesselCommunicationInterface: ERROR in stop scanning : adapter busy"}));
    EXPECT_TRUE(log.contains("TesselCommunicationInterface. BleState: off"));
    // Calls the handlers the interface gave to the central, as a scan stream that breaks and then
    // ends would.
    central.scanErrorHandler("stream broke");
    central.scanDoneHandler();
    EXPECT_TRUE(log.contains("TesselCommunicationInterface: scanStream ERROR: stream broke"));
    EXPECT_TRUE(log.contains("TesselCommunicationInterface: scanStream DONE."));
}

TEST_F(TesselTest, SwitchFollowsTheRadio) {
    start(BleRadioState::off);
    struct Case {
        BleRadioState state;
        const char* label;
        bool active;
        const char* call;  // nullptr: the switch does nothing
    };
    for (const auto& c : {Case{BleRadioState::on, "Turn OFF BT", true, "radio off"},
                          Case{BleRadioState::off, "Turn ON BT", false, "radio on"},
                          Case{BleRadioState::other, "Bluetooth is disabled", false, nullptr}}) {
        central.setRadioState(c.state);
        // Drops what earlier steps recorded, so that only the call made by toggleAction remains.
        // The clock is not advanced, which keeps queued scan operations out of the list too.
        central.calls.clear();
        EXPECT_EQ(tessel.getToggleString(), c.label);
        EXPECT_EQ(tessel.isActive(), c.active);
        tessel.toggleAction();
        // The null check is needed because a std::string must not be built from a null pointer.
        EXPECT_EQ(central.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

// A connection made by the interface, with its notifications counted.
class TesselConnectionTest : public TesselTest {
protected:
    static constexpr const char* kAddress = "C4:4F:33:0A:1B:2C";

    TesselConnectionTest() {
        // The first identifier matches neither role, so discovery has to pick the two useful
        // characteristics out of a longer list rather than rely on position.
        central.characteristics = {"6E400001-0000", kNotify, kWrite};
        connection = tessel.createConnection(
            ConnectionContext{clock, passwords}, kAddress, {}, [] { return std::string(kPhysicalID); }, "Roaster",
            [this] { ++changes; }, [this] { ++disconnects; }, [this] { ++connects; });
        // A non-owning view for the members that Connection does not offer. It dangles as soon as
        // connection is reset.
        tesselConnection = static_cast<TesselConnection*>(connection.get());
    }

    // Brings the link to the point where it can exchange messages. The link event alone sets the
    // connected state; MTU, characteristics and subscription follow only after kMtuDelay.
    void connectFully() {
        connection->connect([this] { ++connectDone; });
        central.linkEvent(kAddress, true);
        clock.advance(TesselConnection::kMtuDelay);
    }

    InMemoryPasswordStore passwords;
    std::unique_ptr<Connection> connection;
    TesselConnection* tesselConnection = nullptr;
    int changes = 0;
    int disconnects = 0;
    int connects = 0;
    int connectDone = 0;
};

TEST_F(TesselConnectionTest, ConnectsDiscoversAndExchangesInPackets) {
    CapturedLog log;
    central.mtu = 23;
    connection->connect([this] { ++connectDone; });
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connecting);
    EXPECT_EQ(central.calls, std::vector<std::string>{std::string("connect ") + kAddress});

    central.linkEvent(kAddress, true);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connected);
    // The state already says connected, but the connects callback waits until the notifications
    // are subscribed, so it marks a link ready for use.
    EXPECT_EQ(connects, 0);
    clock.advance(TesselConnection::kMtuDelay);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(connectDone, 1);
    EXPECT_EQ(tesselConnection->mtu, 23);
    EXPECT_EQ(tesselConnection->writeCharacteristic, kWrite);
    EXPECT_TRUE(
        log.contains(std::string("TesselConnection - connectionSubscription from ") + kAddress + ": CONNECTED"));
    EXPECT_TRUE(log.contains(std::string("TesselConnection - mtuSize for ") + kAddress + ": 23"));
    EXPECT_EQ(central.calls.back(), std::string("subscribe ") + kAddress + " " + kNotify);

    const std::string request(44, 'r');  // 45 bytes with its terminating zero
    std::string answer = "unset";
    connection->writeAndWaitForResponse(request, {}, {}, [&](const std::string& text) { answer = text; });
    clock.advance(20);
    // An MTU of 23 leaves 20 bytes per packet after the three byte ATT header, so 45 bytes travel
    // as 20, 20 and 5.
    ASSERT_EQ(central.written.size(), 3u);
    EXPECT_EQ(central.written[0].bytes.size(), 20u);
    // The explicit length keeps the terminating zero, which the one-argument string constructor
    // would cut off.
    EXPECT_EQ(central.written[2].bytes, std::string("rrrr\0", 5));
    EXPECT_FALSE(central.written[0].withResponse);
    EXPECT_EQ(central.written[0].characteristic, kWrite);

    // Values of other devices share the stream and are dropped; the address
    // matches whatever its case and separators.
    central.notify(BleNotification{"AA:BB:CC:DD:EE:FF", std::vector<int>{'x', 0}});
    central.notify(BleNotification{std::nullopt, std::vector<int>{'x', 0}});
    central.notify(BleNotification{"c44f330a1b2c", std::vector<int>{'o', 'k', 0}});
    clock.advance(100);
    // The zero ends the message and is not part of the answer. An accepted 'x' from either earlier
    // notification would have changed this result.
    EXPECT_EQ(answer, "ok");
}

TEST_F(TesselConnectionTest, WritesBeforeTheCharacteristicsAreKnownFail) {
    connection->connect({});
    central.linkEvent(kAddress, true);
    ASSERT_EQ(connection->connectionState, ConnectionCondition::connected);
    // A start value other than the empty string tells a callback that reported failure with ""
    // from one that never ran.
    std::string answer = "unset";
    connection->writeAndWaitForResponse("early", {}, {}, [&](const std::string& text) { answer = text; });
    clock.advance(20);
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(central.written.empty());
}

TEST_F(TesselConnectionTest, NotificationsWithoutValueOrWithNonBytesAreLoggedAndDropped) {
    connectFully();
    CapturedLog log;
    central.notify(BleNotification{kAddress, std::nullopt});
    // 300 does not fit in a byte, so the whole notification is discarded: not even the valid 'a'
    // before it reaches pendingMessage.
    central.notify(BleNotification{kAddress, std::vector<int>{'a', 300}});
    EXPECT_TRUE(log.contains("Tessel - readStream error: no value field in event"));
    EXPECT_EQ(log.startingWith("Tessel - readStream error: ").size(), 2u);
    EXPECT_EQ(connection->pendingMessage, "");
}

TEST_F(TesselConnectionTest, AnAttemptWithoutConnectedEventIsClosedAfterEightSeconds) {
    CapturedLog log;
    central.connectError = "refused";
    connection->connect([this] { ++connectDone; });
    EXPECT_TRUE(log.contains("TesselConnection: error in connect."));
    // A refused connect is only logged; the attempt stays open until the timeout, closing on the
    // exact millisecond the limit is reached.
    clock.advance(TesselConnection::kConnectTimeout - 1);
    EXPECT_FALSE(tesselConnection->closed);
    clock.advance(1);
    EXPECT_TRUE(log.contains("TesselConnection: timeout in connection."));
    EXPECT_TRUE(tesselConnection->closed);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_EQ(disconnects, 1);
    // The completion callback runs for a failed attempt as well, so it means finished and not
    // connected.
    EXPECT_EQ(connectDone, 1);
    EXPECT_FALSE(central.listensForConnectionEvents(kAddress));
}

TEST_F(TesselConnectionTest, AConnectedAttemptIsNotTimedOut) {
    connectFully();
    clock.advance(60000);
    EXPECT_FALSE(tesselConnection->closed);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::connected);
}

TEST_F(TesselConnectionTest, FailuresAfterTheConnectedEventClose) {
    struct Case {
        const char* name;
        std::function<void(testing::ScriptedCentral&)> script;
        const char* line;
    };
    const Case cases[] = {
        {"noMtu", [](auto& c) { c.mtu.reset(); },
         "TesselConnection - ERROR: cant retrieve MTU size or discover characteristics"},
        {"discoveryFails", [](auto& c) { c.discoverError = "gatt"; },
         "TesselConnection - ERROR: cant retrieve MTU size or discover characteristics"},
        {"noWriteCharacteristic", [](auto& c) { c.characteristics = {kNotify}; },
         "TesselConnection - ERROR: can not find tx or rx characteristic"},
        {"noNotifyCharacteristic", [](auto& c) { c.characteristics = {kWrite}; },
         "TesselConnection - ERROR: can not find tx or rx characteristic"},
        {"subscribeFails", [](auto& c) { c.subscribeError = "denied"; },
         "TesselConnection - txSubscription - ERROR in subscribing"},
    };
    for (const auto& c : cases) {
        // Each case gets its own central and interface, because the scripted fault stays set. They
        // are declared before the attempt, so the attempt is destroyed first.
        testing::ScriptedCentral script;
        script.characteristics = {kNotify, kWrite};
        c.script(script);
        TesselCommunicationInterface link(clock, script);
        int down = 0;
        int up = 0;
        auto attempt = link.createConnection(
            ConnectionContext{clock, passwords}, kAddress, {}, {}, "", {}, [&] { ++down; }, [&] { ++up; });
        CapturedLog log;
        attempt->connect({});
        script.linkEvent(kAddress, true);
        clock.advance(TesselConnection::kMtuDelay);
        EXPECT_TRUE(log.contains(c.line)) << c.name;
        EXPECT_EQ(attempt->connectionState, ConnectionCondition::idle) << c.name;
        // The disconnects callback is raised although connects never was, so callers cannot assume
        // that the two come in pairs.
        EXPECT_EQ(down, 1) << c.name;
        EXPECT_EQ(up, 0) << c.name;
        // Holds for the failed subscription too: no listener may stay behind once the attempt has
        // closed.
        EXPECT_EQ(script.notificationListeners(), 0u) << c.name;
        // The radio link was already up when setup failed, so closing has to end with an explicit
        // disconnect.
        EXPECT_EQ(script.calls.back(), std::string("disconnect ") + kAddress) << c.name;
    }
}

TEST_F(TesselConnectionTest, ClosesOnlyOnceAndForgetsTheLink) {
    connectFully();
    ASSERT_EQ(central.notificationListeners(), 1u);
    central.linkEvent(kAddress, false);
    EXPECT_EQ(connection->connectionState, ConnectionCondition::idle);
    EXPECT_TRUE(tesselConnection->closed);
    EXPECT_EQ(tesselConnection->mtu, 0);
    EXPECT_FALSE(tesselConnection->writeCharacteristic);
    EXPECT_EQ(central.notificationListeners(), 0u);

    int closeDone = 0;
    connection->closeConnection([&] { ++closeDone; });
    connection->connect([&] { ++closeDone; });  // a closed attempt stays closed
    // Both calls find the attempt closed and do no work, but their callbacks still run, so a
    // caller waiting for them is not left hanging.
    EXPECT_EQ(closeDone, 2);
    EXPECT_EQ(disconnects, 1);
    // The drop and the later closeConnection together produce a single disconnect call, just as
    // disconnects was raised only once.
    EXPECT_EQ(std::count(central.calls.begin(), central.calls.end(), std::string("disconnect ") + kAddress), 1);
    EXPECT_EQ(std::count(central.calls.begin(), central.calls.end(), std::string("connect ") + kAddress), 1);
}

TEST_F(TesselConnectionTest, AFailedWriteIsLoggedAndFailsTheExchange) {
    connectFully();
    CapturedLog log;
    central.writeError = "link lost";
    std::string answer = "unset";
    connection->writeAndWaitForResponse("read root", {}, {}, [&](const std::string& text) { answer = text; });
    clock.advance(100);
    // A failed write gives the same empty answer as a write made too early; only the log names the
    // cause.
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(log.contains("TesselConnection - AtomicWriteAndWaitForResponse - ERROR: link lost"));
}

TEST_F(TesselConnectionTest, DestroyingTheConnectionMidAttemptIsSafe) {
    connection->connect({});
    central.linkEvent(kAddress, true);
    connection.reset();
    // Runs up to the connection timeout, so a timer or listener left behind by the destroyed
    // connection would be called here or by the notification that follows.
    clock.advance(TesselConnection::kConnectTimeout);
    central.notify(BleNotification{kAddress, std::vector<int>{'x'}});
    EXPECT_FALSE(central.listensForConnectionEvents(kAddress));
}

}  // namespace
}  // namespace ferlo
