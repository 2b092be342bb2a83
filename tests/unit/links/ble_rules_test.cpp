/*
 * Checks the advertisement rules and the packet size arithmetic that the BLE back-ends depend on.
 * A table of advertisements goes through two separate functions, one that recognises a device and
 * one that extracts its physical ID. A second table sets the MTU of a Tessel, a Bluvex and a
 * Rondel connection directly and compares the packet size and the log line. No link is opened for
 * this; the scripted central only fills the constructors.
 */
#include "links/ble_rules.h"
#include "links/bluvex_connection.h"
#include "links/rondel_connection.h"
#include "links/tessel_connection.h"

#include "base/virtual_clock.h"
#include "ble_scripted_central.h"
#include "session/password_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr const char* kService = "6E400001-B5A3-F393-E0A9-E50E24DCCA9E";

struct AdvertisementCase {
    const char* name;
    std::vector<std::string> services;
    Bytes data;
    bool recognised;
    std::string physicalID;  // "" when the data carries none
};
// GoogleTest finds this overload by argument lookup and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const AdvertisementCase& c, std::ostream* os) { *os << c.name; }

class AdvertisementRules : public ::testing::TestWithParam<AdvertisementCase> {};

// The two results are independent: six bytes without the service give an ID but no recognition,
// while the service with seven bytes gives recognition but no ID.
TEST_P(AdvertisementRules, RecogniseAndIdentify) {
    const auto& c = GetParam();
    EXPECT_EQ(ble::isDeviceAdvertisement(c.services, c.data), c.recognised);
    EXPECT_EQ(ble::physicalIdFromManufacturerData(c.data), c.physicalID);
}

// Form A is the service plus exactly six bytes, which are the ID. Form B needs no service: FF FF
// comes first and the next six bytes are the ID, so FF FE in front yields neither. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, AdvertisementRules,
    ::testing::Values(
        // The company identifier goes on the air low byte first: 0x3412 then 56 78 9A BC.
        AdvertisementCase{"formA", {kService}, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, true, "12:34:56:78:9A:BC"},
        AdvertisementCase{"formAInBracesLowerCase",
                          {"{180f}", "{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"},
                          {0x0A, 0x01, 0x00, 0xFF, 0x10, 0x0B},
                          true,
                          "0A:01:00:FF:10:0B"},
        AdvertisementCase{"formB", {}, {0xFF, 0xFF, 0xA3, 0xC7, 0x1B, 0xF4, 0xA2, 0xE1}, true, "A3:C7:1B:F4:A2:E1"},
        AdvertisementCase{"formBWrongCompany", {}, {0xFF, 0xFE, 1, 2, 3, 4, 5, 6}, false, ""},
        AdvertisementCase{"sixBytesWithoutService", {}, {1, 2, 3, 4, 5, 6}, false, "01:02:03:04:05:06"},
        AdvertisementCase{"otherService", {"180F"}, {1, 2, 3, 4, 5, 6}, false, "01:02:03:04:05:06"},
        AdvertisementCase{"serviceWithSevenBytes", {kService}, {1, 2, 3, 4, 5, 6, 7}, true, ""},
        AdvertisementCase{"serviceWithoutData", {kService}, {}, true, ""},
        AdvertisementCase{"nothing", {}, {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every back-end's packet size, with the line it logs when nothing fits.
TEST(BlePacketSize, FollowsTheMtuOfEachBackEnd) {
    VirtualClock clock;
    InMemoryPasswordStore passwords;
    testing::ScriptedCentral central;
    const ConnectionContext context{clock, passwords};
    TesselConnection tessel(context, "AA", {}, {}, nullptr, central);
    BluvexConnection bluvex(context, "AA", {}, {}, nullptr, central, "");
    RondelConnection rondel(context, "AA", {}, {}, nullptr, central);

    // Holds references, so writing `mtu` in the loop changes the connection that is then asked for
    // its size.
    struct Case {
        Connection& connection;
        int& mtu;
        int value;
        int expected;
        const char* zeroLine;
    };
    // Tessel takes 3 off the MTU and stops at 20: 10 gives 7, while 23 and 247 both give 20.
    // Bluvex takes off 8 without that cap: 23 gives 15 and 517 gives 509. At 3 and 8 respectively
    // nothing is left, and the line is logged.
    const Case cases[] = {
        {tessel, tessel.mtu, 23, 20, nullptr},
        {tessel, tessel.mtu, 247, 20, nullptr},
        {tessel, tessel.mtu, 10, 7, nullptr},
        {tessel, tessel.mtu, 3, 0, "TesselConnection: atomicPacketSize is zero"},
        {tessel, tessel.mtu, 0, 0, "TesselConnection: atomicPacketSize is zero"},
        {bluvex, bluvex.mtu, 23, 15, nullptr},
        {bluvex, bluvex.mtu, 517, 509, nullptr},
        {bluvex, bluvex.mtu, 8, 0, "BVXConnection: ERROR - atomicPacketSize is zero."},
        {rondel, rondel.mtu, 0, 0, "RDLConnection: ERROR - atomicPacketSize is zero."},
    };
    for (const auto& c : cases) {
        // A new log per case, because a line from an earlier zero case would break the check for
        // an empty log.
        testing::CapturedLog log;
        c.mtu = c.value;
        EXPECT_EQ(c.connection.getAtomicPacketSize(), c.expected) << "MTU " << c.value;
        if (c.zeroLine != nullptr) {
            EXPECT_TRUE(log.contains(c.zeroLine)) << "MTU " << c.value;
        } else {
            EXPECT_TRUE(log.lines().empty()) << "MTU " << c.value;
        }
    }
}

}  // namespace
}  // namespace ferlo
