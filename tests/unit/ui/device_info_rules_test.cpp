// The device information panel's rows, the firmware card's heading and the
// lock-password form's rules.

#include "recording_directory.h"

#include "tree/node_item.h"
#include "ui/rules/device_info_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::RecordingDirectory;
using testing::rows;

const char* kId = "AA:BB:CC:DD:EE:10";

// A device with every system row the panel knows.
std::string fullDevice(const std::string& wifiState = "CONNECTED") {
    // The state is pasted into the JSON as it is, so it must not contain quotes or backslashes.
    // The order of the rows matters to the folder test, which expects settings before usb. The
    // hfolder rows are there to be left out: extra has a description but is not a system folder.
    return rows({
        R"(root:{"type":"item"})",
        R"(root\sys:{"type":"item"})",
        R"(root\sys\_name:{"type":"item","value":"FX50"})",
        R"(root\sys\_author:{"type":"item","value":"Ferlo"})",
        R"(root\sys\_ver:{"type":"item","value":"2.7.1"})",
        R"(root\sys\alias:{"type":"item","value":""})",
        R"(root\sys\factory:{"type":"action","desc":"Factory reset","value":"idle","action_type":"smp_cfm"})",
        R"(root\sys\_upd:{"type":"item","value":"bin"})",
        R"(root\sys\temp_unit:{"type":"enum","desc":"Temperature","value":"C","enum":["C","F"]})",
        R"(root\sys\wifi:{"type":"item"})",
        R"(root\sys\wifi\state:{"type":"item","value":")" + wifiState + R"("})",
        R"(root\sys\wifi\ssid:{"type":"item","value":"Studio"})",
        R"(root\sys\wifi\password:{"type":"item","value":"s3cret"})",
        R"(root\app:{"type":"item"})",
        R"(root\app\tab:{"type":"item","item_type":"hfolder"})",
        R"(root\settings:{"type":"item","item_type":"sfolder","desc":"Settings"})",
        R"(root\settings\midi:{"type":"item","item_type":"hfolder"})",
        R"(root\extra:{"type":"item","item_type":"hfolder","desc":"Extra"})",
        R"(root\usb:{"type":"item","item_type":"sfolder","desc":"USB"})",
    });
}

TEST(DeviceInfoContentTest, AFullDeviceShowsEveryRow) {
    RecordingDirectory devices;
    devices.addDevice(kId, fullDevice());
    // The view's root is root\settings\midi, which is not a row of its own in the list; the
    // highlight has to be found through its parent, root\settings.
    const auto content = deviceInfoContent(devices, kId, "root\\settings\\midi", true, true);

    // root\app first, then the described system folders in the tree's order;
    // the one holding the folder view's root is highlighted.
    const std::vector<SystemFolderRow> folders = {
        {"root\\app", "home", false}, {"root\\settings", "settings", true}, {"root\\usb", "usb", false}};
    // The whole list is compared, so the order, the icon names and the absence of root\extra are
    // checked together.
    EXPECT_EQ(content.folders, folders);
    EXPECT_EQ(content.name, "FX50");
    EXPECT_EQ(content.author, "Ferlo");
    EXPECT_EQ(content.version, "2.7.1");
    EXPECT_EQ(content.alias, std::optional<std::string>(""));  // an empty alias is still an editable row
    EXPECT_TRUE(content.hasWifi);
    EXPECT_EQ(content.wifiSsid, "Studio");
    EXPECT_EQ(content.wifiDot, StatusDot::success);
    EXPECT_EQ(content.securityDot, StatusDot::success);
    // The call is given only flags, and no row holds a lock password, so the eight letters are a
    // fixed mask and say nothing about its length.
    EXPECT_EQ(content.lockText, "xxxxxxxx");
    // The path is filled in because this row is an enumeration; the bare device has the same path
    // as a plain item and gets an empty text.
    EXPECT_EQ(content.tempUnitPath, "root\\sys\\temp_unit");
    EXPECT_EQ(content.factoryResetPath, "root\\sys\\factory");
    EXPECT_EQ(content.firmwareExtension, std::optional<std::string>("bin"));
}

TEST(DeviceInfoContentTest, ABareDeviceShowsDashesAndNoOptionalSection) {
    RecordingDirectory devices;
    // Each row here lacks something its section needs: the update extension is empty, the
    // temperature unit is not an enumeration, the network has no password row, and the described
    // folder is an hfolder.
    devices.addDevice(kId, rows({
                               R"(root:{"type":"item"})",
                               R"(root\sys:{"type":"item"})",
                               R"(root\sys\_upd:{"type":"item","value":""})",
                               R"(root\sys\temp_unit:{"type":"item","value":"C"})",
                               R"(root\sys\wifi:{"type":"item"})",
                               R"(root\sys\wifi\ssid:{"type":"item","value":"Studio"})",
                               R"(root\app:{"type":"item"})",
                               R"(root\other:{"type":"item","item_type":"hfolder","desc":"Other"})",
                           }));
    const auto content = deviceInfoContent(devices, kId, "", false, false);
    EXPECT_TRUE(content.folders.empty());  // root\app alone is no choice
    EXPECT_EQ(content.name, "--");
    EXPECT_EQ(content.author, "--");
    EXPECT_EQ(content.version, "--");
    // Unlike the name, author and version, a missing alias gives no value at all instead of
    // dashes. This keeps it apart from an alias that exists but is empty, which the full device
    // shows.
    EXPECT_FALSE(content.alias);
    EXPECT_FALSE(content.hasWifi);  // a network name without its password item
    EXPECT_EQ(content.securityDot, StatusDot::error);
    EXPECT_EQ(content.lockText, "");
    EXPECT_EQ(content.tempUnitPath, "");  // not an enumeration
    EXPECT_EQ(content.factoryResetPath, "");
    EXPECT_FALSE(content.firmwareExtension);  // an empty extension offers no update

    // An unknown device is the same, not a crash.
    EXPECT_FALSE(deviceInfoContent(devices, "00:00:00:00:00:00", "", false, false).hasWifi);
}

// The whole text has to match, not a part of it: "disconnected" contains "connected" but is an
// error, and "connected!" matches nothing. Text that is not recognised gives no dot rather than an
// error.
TEST(DeviceInfoContentTest, TheWifiDotFollowsTheStateInAnyCase) {
    const struct {
        std::string state;
        StatusDot dot;
    } cases[] = {
        {"CONNECTED", StatusDot::success},
        {"connected", StatusDot::success},
        {"Connecting", StatusDot::warning},
        {"disconnected", StatusDot::error},
        {"", StatusDot::none},
        {"connected!", StatusDot::none},
    };
    for (const auto& c : cases) {
        // Every case adds a device under the same id, so each gets its own directory and no state
        // is left over from the case before.
        RecordingDirectory devices;
        devices.addDevice(kId, fullDevice(c.state));
        EXPECT_EQ(deviceInfoContent(devices, kId, "", true, false).wifiDot, c.dot) << c.state;
    }
}

TEST(DeviceInfoContentTest, WifiRowsShowTheValueBeingWritten) {
    RecordingDirectory devices;
    devices.addDevice(kId, fullDevice());
    // Nothing answers these writes, so the device's rows still say Studio and s3cret. The panel
    // must prefer the pending value, or an edit would seem to jump back until the device replies.
    nodeItemTransmitData(devices, kId, "root\\sys\\wifi\\ssid", "Stage");
    nodeItemTransmitData(devices, kId, "root\\sys\\wifi\\password", "n3w");
    const auto content = deviceInfoContent(devices, kId, "", true, false);
    EXPECT_EQ(content.wifiSsid, "Stage");
    EXPECT_EQ(content.wifiPassword, "n3w");
    // Two different items were written, so neither write replaces the other. The size is asserted
    // first because the next check indexes the list.
    ASSERT_EQ(devices.texts().size(), 2u);
    EXPECT_EQ(devices.texts()[0], R"(write root\sys\wifi\ssid:{"value":"Stage"})");
}

// No progress means no update is running and gives the bare heading, while 0.0 already shows a
// percentage. 0.456 becomes 46 and 0.994 stays at 99, so 100 is not shown early there. NaN needs
// its own answer because converting it to an integer is undefined in C++.
TEST(FirmwareUpdateTitleTest, WholePercentWhileRunning) {
    const struct {
        std::optional<double> progress;
        const char* title;
    } cases[] = {
        {std::nullopt, "Firmware update"},     {0.0, "Firmware update: 0%"},
        {0.456, "Firmware update: 46%"},       {0.994, "Firmware update: 99%"},
        {1.0, "Firmware update: 100%"},        {1.5, "Firmware update: 100%"},  // never past the whole
        {std::nan(""), "Firmware update: 0%"},
    };
    for (const auto& c : cases) EXPECT_EQ(firmwareUpdateTitle(c.progress), c.title) << c.title;
}

// Setting is possible when both texts are equal, neither has a forbidden character and they differ
// from the stored password. Two empty fields therefore remove an existing lock, but do nothing
// when there is none. The cases allow a tab and refuse zero, 0x7F and bytes above it.
TEST(PasswordFormTest, TheButtonAndTheWarning) {
    const struct {
        const char* name;
        // These are std::string so that a zero byte can be part of the text. That case passes the
        // length 3 explicitly; built from the literal alone, the string would end after "a".
        std::string typed, repeated, stored;
        // The fifth flag marks a mismatch. It stays false while the second field is empty, so
        // nobody is told off before typing the repeat: "abc" with "abd" sets it, "abc" with
        // nothing does not. The warning is set as soon as either text breaks the rule, as with
        // "abc" and "ab\x7F", where the mismatch is set as well.
        PasswordFormState state;  // new breaks, repeated breaks, warning, can set
    } cases[] = {
        {"same new text", "n3w \"pw\"", "n3w \"pw\"", "old", {false, false, false, true, false}},
        {"different texts", "abc", "abd", "old", {false, false, false, false, true}},
        {"the second not typed yet", "abc", "", "old", {false, false, false, false, false}},
        {"the stored password", "old", "old", "old", {false, false, false, false, false}},
        {"the lock removed", "", "", "old", {false, false, false, true, false}},
        {"no lock to remove", "", "", "", {false, false, false, false, false}},
        {"a non-ASCII first", "caf\xC3\xA9", "caf\xC3\xA9", "old", {true, true, true, false, false}},
        {"a non-ASCII repeat", "abc", "ab\x7F", "old", {false, true, true, false, true}},
        {"a control character is allowed", "a\tb", "a\tb", "old", {false, false, false, true, false}},
        {"a zero byte is not", std::string("a\0b", 3), std::string("a\0b", 3), "old", {true, true, true, false, false}},
    };
    // The whole state is compared at once, so a flag that is wrongly set fails the case just as a
    // missing one does.
    for (const auto& c : cases) EXPECT_EQ(passwordFormState(c.typed, c.repeated, c.stored), c.state) << c.name;
}

}  // namespace
}  // namespace ferlo
