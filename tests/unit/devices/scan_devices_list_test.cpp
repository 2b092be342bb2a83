/*
 * Feeds a scan list with reports and withdrawals from two in-memory interfaces and checks that the
 * links to one physical ID gather in one entry. The fixture counts the list's notifications and
 * holds the clock that stamps each link.
 */
#include "session/scan_devices_list.h"

#include "base/virtual_clock.h"
#include "session/in_memory_link.h"

#include "devices_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferlo {
namespace {

using testing::kAmp;
using testing::kRoaster;

class ScanDevicesListTest : public ::testing::Test {
protected:
    ScanDevicesListTest() {
        subscription = list.subscribe([this] { ++notifications; });
    }

    VirtualClock clock{5000};
    InMemoryCommunicationInterface tcp{clock, "TcpStandIn", 2};
    InMemoryCommunicationInterface serial{clock, "SerialStandIn", 4};
    ScanDevicesList list{clock};
    int notifications = 0;
    // Declared last, so it is destroyed before the list and the counter that its callback uses.
    Subscription subscription;
};

TEST_F(ScanDevicesListTest, OneEntryPerPhysicalDeviceWithOneLinkPerInterface) {
    list.addDevice({"FX50", kAmp, {}}, tcp, "10.0.0.5:80");
    list.addDevice({"R1000", kRoaster, {}}, tcp, "10.0.0.6:80");
    clock.advance(1000);
    list.addDevice({"FX50 over USB", kAmp, {}}, serial, "ttyUSB0");
    // Reported again over TCP/IP at another address: the first one stays.
    list.addDevice({"FX50", kAmp, {}}, tcp, "10.0.0.99:80");

    ASSERT_EQ(list.size(), 2U);
    const auto* amp = list.getDeviceAtIndex(0);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->name, "FX50");
    ASSERT_EQ(amp->protocols.size(), 2U);
    EXPECT_EQ(amp->protocols[0].remoteId, "10.0.0.5:80");
    // The repeated report came at 6000 but changed neither the address nor this time; updateDevice
    // is what refreshes it, to 6500 below.
    EXPECT_EQ(amp->protocols[0].lastSeen, 5000);
    EXPECT_EQ(amp->protocols[1].remoteId, "ttyUSB0");
    EXPECT_EQ(amp->protocols[1].lastSeen, 6000);
    // Ordered by priority, 4 before 2, although protocols keeps the order in which the links were
    // found.
    EXPECT_EQ(list.getCommunicationInterfacesOf(kAmp), (std::vector<CommunicationInterface*>{&serial, &tcp}));
    EXPECT_TRUE(list.hasDevice(kAmp, serial));
    EXPECT_FALSE(list.hasDevice(kRoaster, serial));
    EXPECT_EQ(list.getDeviceAtIndex(2), nullptr);
    // One per addDevice call, the ignored repeat included.
    EXPECT_EQ(notifications, 4);

    clock.advance(500);
    list.updateDevice(kAmp, tcp);
    list.updateDevice("00:00:00:00:00:00", tcp);
    EXPECT_EQ(list.getDeviceAtIndex(0)->protocols[0].lastSeen, 6500);
    // Refreshing a time tells nobody, and neither does an unknown ID.
    EXPECT_EQ(notifications, 4);
}

TEST_F(ScanDevicesListTest, AnEntryLastsAsLongAsOneOfItsLinks) {
    list.addDevice({"FX50", kAmp, {}}, tcp, "10.0.0.5:80");
    list.addDevice({"FX50", kAmp, {}}, serial, "ttyUSB0");
    list.addDevice({"R1000", kRoaster, {}}, serial, "ttyUSB1");
    notifications = 0;

    list.removeDevice(kAmp, tcp);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list.getCommunicationInterfacesOf(kAmp), std::vector<CommunicationInterface*>{&serial});

    list.removeDevice(kAmp, serial);
    // The amp's last link went, so its entry goes too and the roaster moves up to index 0.
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list.getDeviceAtIndex(0)->physicalID, kRoaster);
    EXPECT_TRUE(list.getCommunicationInterfacesOf(kAmp).empty());

    // Withdrawing what is not there changes nothing, but still tells.
    list.removeDevice(kRoaster, tcp);
    list.removeDevice(kAmp, serial);
    EXPECT_EQ(list.size(), 1U);
    // Four removals, two of them without effect.
    EXPECT_EQ(notifications, 4);
}

}  // namespace
}  // namespace ferlo
