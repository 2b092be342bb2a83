/*
 * Checks the text helpers of the links through tables of inputs and expected results: a device
 * identifier turned into a hardware address, "ip:port" taken apart, and addresses ordered by
 * family.
 */
#include "links/device_identifier.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

// The address starts after 16 characters; its first five bytes are copied in upper case and the
// sixth is raised by two. Past 255 the count goes on from 1, so 0xFF + 2 = 257 gives 02.
TEST(PhysicalIdFromDeviceId, PrefixThenFiveBytesThenTheLastPlusTwo) {
    const struct {
        const char* value;
        std::optional<std::string> expected;
    } cases[] = {
        {"FERLO-FX50-HW2-A3C71BF4A2E10", "3C:71:BF:4A:2E:12"},  // the prefix's hex letters do not count
        {"QOR-R1000-HW3-0184F703A1B2C3", "84:F7:03:A1:B2:C5"},
        {"0123456789abcdefa3c71bf4a2fe", "A3:C7:1B:F4:A2:01"},  // 0xFE + 2 wraps past 255 to 1
        {"0123456789abcdefa3c71bf4a2ff", "A3:C7:1B:F4:A2:02"},
        {"0123456789ABCDEFA3C71BF4A2E", std::nullopt},          // eleven digits
        {"0123456789ABCDEFA3C71BF4AZE1", std::nullopt},         // not hexadecimal
        {"short", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(physicalIdFromDeviceId(c.value), c.expected) << c.value;
}

TEST(SplitHostAndPort, NeedsOneColonAndAPortThatFitsSixteenBits) {
    const struct {
        const char* address;
        bool valid;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"127.0.0.1:65536", false, "", 0},  // would wrap to port 0 in the socket
        {"127.0.0.1:70000", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {"fe80::1:80", false, "", 0},  // an IPv6 address has no room in "ip:port"
    };
    for (const auto& c : cases) {
        const auto parts = splitHostAndPort(c.address);
        ASSERT_EQ(parts.has_value(), c.valid) << c.address;
        // A refused address has no parts to read, and the rows after it must still run.
        if (!parts) continue;
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
    }
}

TEST(OrderIpv4First, KeepsEachFamilyInItsOrder) {
    EXPECT_EQ(orderIpv4First({"fe80::1", "127.0.0.2", "::1", "127.0.0.1"}),
              (std::vector<std::string>{"127.0.0.2", "127.0.0.1", "fe80::1", "::1"}));
}

}  // namespace
}  // namespace ferlo
