// The firmware file's checks and the lock password's write.

#include "memory/firmware_file.h"
#include "memory/password_change.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "session/connections_set.h"
#include "session/in_memory_link.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"
#include "test_support.h"
#include "tree/json.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ferlo {
namespace {

// The extension is compared by exact case: "up.BIN" is refused for the extension "bin", and it is
// the one refusal in the table that sets the warning flag.
TEST(FirmwareFile, ChecksBeforeAnythingIsSent) {
    testing::TemporaryFolder folder{"ferlo-fw"};
    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is handed out and read.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder.path() / name, std::ios::binary) << bytes;
        return (folder.path() / name).string();
    };
    struct Case {
        std::string path, extension;
        const char* message;  // "" when taken
        bool warning;
    };
    const Case cases[] = {
        {write("fw.bin", "firmware"), "bin", "", false},
        {write("up.BIN", "firmware"), "bin", "Error. Select a valid firmware file. Format must be .bin", true},
        {write("empty.bin", ""), "bin", "Error: can't parse the selected file.", false},
        {(folder.path() / "missing.bin").string(), "bin", "Error: can't read the selected file.", false},
        {write("big.bin", std::string(2000, 'x')), "bin",
         "Error: the selected file is larger than 0 MiB: it is no firmware of this device.", false},
        {write("fw2.bin", "firmware"), "", "Error during the Firmware update procedure. Please try again.", false},
    };
    for (const auto& c : cases) {
        // The limit is 1000 bytes for big.bin, which holds 2000. A thousand bytes is less than one
        // MiB, which is why that message speaks of 0 MiB.
        const auto file = readFirmwareFile(c.path, c.extension, c.path.ends_with("big.bin") ? 1000 : 1 << 20);
        EXPECT_EQ(file.message, c.message) << c.path;
        EXPECT_EQ(file.bytes.has_value(), std::string(c.message).empty()) << c.path;
        EXPECT_EQ(file.warning, c.warning) << c.path;
    }
}

TEST(PasswordChange, TheWriteIsOneCommandWithTheWholePassword) {
    struct Case {
        std::string password;
        bool keepsRule;
    };
    // Control characters such as 0x07 and line breaks keep the rule; 0x7F and bytes above it break
    // it. The password with a line break would turn into a second write command if it were sent
    // raw.
    const Case cases[] = {
        {"s3cret", true},         {"", true},           {"with \"quote\"", true},
        {"back\\slash", true},    {"line\r\nwrite root\\sys\\alias:{}", true},
        {"bell\x07", true},       {"caf\xC3\xA9", false}, {"del\x7f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passwordKeepsAsciiRule(c.password), c.keepsRule) << c.password;
        const auto message = passwordWriteMessage(c.password);
        // An assertion, because the JSON below is cut out after the first colon and this prefix
        // guarantees where that colon is.
        ASSERT_EQ(message.rfind("write root\\sys\\pwd:", 0), 0u);
        // The message is built for passwords that break the rule too, and even then no raw line
        // break may appear, as it would end the command early.
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << c.password;
        const auto value = parseJson(std::string_view(message).substr(message.find(':') + 1));
        ASSERT_TRUE(value.is_object()) << message;
        EXPECT_EQ(value["value"], c.password);
    }
}

TEST(PasswordChange, TheStoreKeepsTheNewPasswordAndTheSessionGoesOn) {
    testing::CapturedLog log;
    VirtualClock clock{1'000'000};
    InMemoryCommunicationInterface link{clock, "Pw", 2};
    ScanDevicesList scanDevices{clock};
    StorageEngine store{"", nullptr};
    store.init();
    link.initScanEngine(scanDevices, {});
    ConnectionsSet devices{clock, scanDevices, store};
    SimulatorOptions options;
    options.password = "old";
    std::shared_ptr<DeviceSimulator> simulator = DeviceSimulator::fromBrowseResponse(
        "root:{\"type\":\"item\"}\r\nroot\\sys:{\"type\":\"item\"}\r\nroot\\sys\\_name:{\"type\":\"item\",\"value\":"
        "\"Pw\"}\r\nroot\\sys\\pwd:{\"type\":\"item\",\"value\":\"\"}\r\n",
        clock, options);
    InMemoryDeviceEnd end(clock, simulator);
    const std::string id = "AA:BB:CC:00:00:03";
    // The cache gets the simulator's current password before the connection is made, so that the
    // session can become secure in the 500 ms that follow.
    store.cachePassword(id, "old");
    link.addReachableDevice(id, "Pw", "pw:1", end);
    devices.addConnection(id);
    clock.advance(500);
    ASSERT_TRUE(devices.isSecure(id));

    // Empty until the callback runs, which tells "never answered" from "answered false".
    std::optional<bool> ok;
    changeDevicePassword(devices, store, id, "n\"ew", [&](bool result) { ok = result; });
    clock.advance(200);
    EXPECT_EQ(ok, true);
    EXPECT_EQ(simulator->password(), "n\"ew");
    EXPECT_EQ(store.getPassword(id), "n\"ew");
    clock.advance(500);  // polls go on under the new password
    EXPECT_TRUE(devices.isSecure(id));
    // The log is searched for the password as typed, the debug rows for its JSON form, where the
    // quote carries a backslash.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("n\"ew"), std::string::npos) << line;
    for (const auto& row : debugRows().rows()) EXPECT_EQ(row.find("n\\\"ew"), std::string::npos) << row;

    // Emptied first, or the earlier answer would still be there. The clock does not move before
    // the checks, so the refusal has to come from within the call, and the device keeps the
    // previous password.
    ok.reset();
    changeDevicePassword(devices, store, id, "caf\xC3\xA9", [&](bool result) { ok = result; });
    EXPECT_EQ(ok, false);
    EXPECT_EQ(simulator->password(), "n\"ew");
}

}  // namespace
}  // namespace ferlo
