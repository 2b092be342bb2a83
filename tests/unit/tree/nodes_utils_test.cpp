/*
 * Checks lookups over a device tree: system texts and nodes, inherited visibility, style items,
 * connection colour, on/off switches, presets and text cut from a raw browse response. The fixture
 * builds two small trees before a test runs and leaves a third identifier without one, so an away
 * device can be asked about too. A typical test hands the directory, an identifier and a path to a
 * free function and compares the answer. Some first change a node or fill the cached browse text,
 * because the answer must follow pending values and the last browse.
 */
#include "recording_directory.h"

#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::RecordingDirectory;
using testing::rows;

const char* kAmp = "AA:BB:CC:DD:EE:03";
const char* kBare = "AA:BB:CC:DD:EE:04";
const char* kAway = "AA:BB:CC:DD:EE:05";

// GoogleTest builds a new fixture for each test, so a value changed in one, such as the _upd text,
// does not reach the next.
class TreeQueries : public ::testing::Test {
protected:
    void SetUp() override {
        // Several rows differ in one detail only: on_off nodes swap their options, and the meters
        // vary in name, unit or type. Keep those details when adding rows, as the expected values
        // below rest on them.
        devices.addDevice(
            kAmp,
            rows({
                R"(root:{"type":"item"})",
                R"(root\sys:{"type":"item","item_type":"sfolder"})",
                R"(root\sys\_name:{"type":"item","value":"Amp One"})",
                R"(root\sys\_ver:{"type":"item","value":""})",
                R"(root\sys\alias:{"type":"item","value":""})",
                R"(root\sys\_logo:{"type":"item","value":"http://example.invalid/logo.png"})",
                R"(root\sys\_color:{"type":"item","value":"00ff00"})",
                R"(root\sys\factory:{"type":"action"})",
                R"(root\sys\_upd:{"type":"item","value":""})",
                R"(root\sys\wifi:{"type":"item"})",
                R"(root\sys\wifi\state:{"type":"item","value":"connected"})",
                R"(root\sys\wifi\ssid:{"type":"item","value":"home"})",
                R"(root\sys\_meters:{"type":"item"})",
                R"(root\sys\_meters\_in1:{"type":"float","unit":"dB"})",
                R"(root\sys\_meters\_in2:{"type":"float","unit":"%"})",
                R"(root\sys\_meters\_outL:{"type":"float","unit":"db"})",
                R"(root\sys\_meters\level:{"type":"float","unit":"dB"})",
                R"(root\sys\_meters\_in3:{"type":"enum"})",
                R"(root\app:{"type":"item","style":" visible : False ; mode : mini ","desc":"App"})",
                R"(root\app\fx:{"type":"item","style":"img:drive;img:delay;color:#112233"})",
                R"(root\app\fx\on_off:{"type":"enum","options":["ON","OFF"],"value":"ON"})",
                R"(root\app\fx\gain:{"type":"float","style":"visible:true;color:#zz0000"})",
                R"(root\app\eq:{"type":"item","style":"img:spaceship;a:b:c;color:123456"})",
                R"(root\app\eq\on_off:{"type":"enum","options":["OFF","ON"]})",
                R"(root\app\eq\x\on_off:{"type":"enum","options":["ON","OFF"]})",
                R"(root\presets:{"type":"list","item_type":"pst_amp"})",
                R"(root\irs:{"type":"list","item_type":"wav"})",
                R"(root\preset:{"type":"plist","ref":"root\\presets"})",
                R"(root\app\preset:{"type":"plist","ref":"root\\irs"})",
                R"(root\app\pc:{"type":"ctrl","src":"midipc"})",
                R"(root\app\cc:{"type":"ctrl","src":"cc"})",
            }));
        // This tree has sys\color as a float beside a readable sys\_color item, so the colour
        // lookup meets a first choice of the wrong type.
        devices.addDevice(kBare, rows({R"(root:{"type":"item"})", R"(root\sys:{"type":"item"})",
                                       R"(root\sys\color:{"type":"float"})",
                                       R"(root\sys\_color:{"type":"item","value":"00ff00"})"}));
    }
    RecordingDirectory devices;
};

TEST(CSSItems, SplitsTrimsAndDropsMalformedItems) {
    EXPECT_EQ(getCSSItems(" visible : False ; mode : mini "),
              (std::vector<CSSKeyValuePair>{{"visible", "False"}, {"mode", "mini"}}));
    // Only k:v has exactly one colon: a:b:c has two, x has none, and the pieces between ;; and
    // after the last ; are empty.
    EXPECT_EQ(getCSSItems("a:b:c;;x;k:v;"), (std::vector<CSSKeyValuePair>{{"k", "v"}}));
    EXPECT_TRUE(getCSSItems("").empty());
}

TEST_F(TreeQueries, SystemTexts) {
    EXPECT_EQ(getApplicationName(devices, kAmp), "Amp One");
    EXPECT_EQ(getApplicationVersion(devices, kAmp), std::nullopt);  // empty value
    EXPECT_EQ(getAuthorName(devices, kAmp), std::nullopt);         // no node
    // Unlike the version, an empty alias comes back as an empty string, so a caller can tell it
    // from a missing node.
    EXPECT_EQ(getAlias(devices, kAmp), "");                        // empty, but present
    EXPECT_EQ(getAlias(devices, kBare), std::nullopt);
    EXPECT_EQ(getLogoURL(devices, kAmp), "http://example.invalid/logo.png");
    EXPECT_EQ(getApplicationName(devices, kAway), std::nullopt);
}

TEST_F(TreeQueries, SystemNodes) {
    EXPECT_NE(getFactoryResetNode(devices, kAmp), nullptr);
    EXPECT_EQ(getUPDNode(devices, kAmp), nullptr);  // present but empty
    devices.getNodeFromPath(kAmp, "root\\sys\\_upd")->interpretMessage(R"({"value":"fw.bin"})");
    EXPECT_NE(getUPDNode(devices, kAmp), nullptr);
    EXPECT_EQ(getWifiState(devices, kAmp), WiFiState::connected);
    EXPECT_EQ(getWifiState(devices, kBare), WiFiState::undefined);
    EXPECT_NE(getWifiSSIDNode(devices, kAmp), nullptr);
    EXPECT_EQ(getWifiPWNode(devices, kAmp), nullptr);

    std::vector<std::string> meters;
    for (auto* m : getSystemMeters(devices, kAmp)) meters.push_back(m->name);
    // _in2 falls out by its unit, level by its name without the leading underscore, and _in3 by
    // its type; _outL stays because dB is compared without regard to case.
    EXPECT_EQ(meters, (std::vector<std::string>{"_in1", "_outL"}));
    EXPECT_TRUE(getSystemMeters(devices, kBare).empty());
}

TEST_F(TreeQueries, VisibilityIsInheritedFromTheNearestDecidingAncestor) {
    EXPECT_FALSE(getNodeVisibility(devices, kAmp, "root\\app"));
    // fx has no visible item, so the search climbs from on_off past fx to app, whose False
    // decides.
    EXPECT_FALSE(getNodeVisibility(devices, kAmp, "root\\app\\fx\\on_off"));
    EXPECT_TRUE(getNodeVisibility(devices, kAmp, "root\\app\\fx\\gain"));  // its own item decides first
    EXPECT_TRUE(getNodeVisibility(devices, kAmp, "root\\sys"));
    // With no deciding style, and even with no node, the answer is visible.
    EXPECT_TRUE(getNodeVisibility(devices, kAmp, "root\\nothing"));
}

TEST_F(TreeQueries, StyleModeAndIcon) {
    EXPECT_EQ(getNodeStyleMode(devices, kAmp, "root\\app"), "mini");
    // The mode is not inherited: app has mini, but its child fx gets an empty string.
    EXPECT_EQ(getNodeStyleMode(devices, kAmp, "root\\app\\fx"), "");
    EXPECT_EQ(getNodeStyleImg(devices, kAmp, "root\\app\\fx"), "assets/Icons/delay.png");  // the last one counts
    // spaceship is no known icon name, so it gets the fallback icon, as a missing node does.
    EXPECT_EQ(getNodeStyleImg(devices, kAmp, "root\\app\\eq"), "assets/Icons/misc.png");
    EXPECT_EQ(getNodeStyleImg(devices, kAmp, "root\\nothing"), "assets/Icons/misc.png");
    EXPECT_EQ(styleImgAsset("reverb"), "assets/Icons/reverb.png");
}

// For gain the colour #zz0000 does not read, so the search climbs to fx and takes #112233, or
// 0x11, 0x22, 0x33 with full alpha.
TEST_F(TreeQueries, ConnectionColorChain) {
    // A subtree colour from the nearest style that reads, else the device colour.
    EXPECT_EQ(getConnectionColor(devices, kAmp, "root\\app\\fx\\gain"), (Color{0x11, 0x22, 0x33, 0xFF}));
    // "color:123456" loses its first character and no longer reads: the device colour.
    EXPECT_EQ(getConnectionColor(devices, kAmp, "root\\app\\eq"), (Color{0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(getConnectionColor(devices, kAmp), (Color{0x00, 0xFF, 0x00, 0xFF}));
    // "root\sys\color" exists but is not an item: no colour node at all, and no cache.
    EXPECT_EQ(getConnectionColor(devices, kBare), kDefaultDeviceColor);

    // A device that is away shows the colour of its last browse.
    EXPECT_EQ(getConnectionColor(devices, kAway), kDefaultDeviceColor);
    devices.cachedBrowse[kAway] = rows({R"(root:{"type":"item"})", R"(root\sys\_color:{"type":"item","value":"0000ff"})",
                                        R"(root\sys\color:{"type":"item","value":"A2574F"})"});
    // Both colour rows are cached, and sys\color wins over sys\_color although it comes later:
    // A2574F gives 0xA2, 0x57, 0x4F.
    EXPECT_EQ(getConnectionColor(devices, kAway), (Color{0xA2, 0x57, 0x4F, 0xFF}));
    devices.cachedBrowse[kAway] = rows({R"(root\sys\_color:{"type":"item","value":"0000ff"})"});
    EXPECT_EQ(getConnectionColor(devices, kAway), (Color{0, 0, 0xFF, 0xFF}));
}

TEST_F(TreeQueries, OnOffSwitches) {
    EXPECT_TRUE(isOnOffNode(devices, kAmp, "root\\app\\fx\\on_off"));
    // The options must be ON then OFF; the same two words reversed do not make a switch.
    EXPECT_FALSE(isOnOffNode(devices, kAmp, "root\\app\\eq\\on_off"));
    ASSERT_NE(getOnOffNode(devices, kAmp, "root\\app\\fx"), nullptr);
    EXPECT_EQ(getOnOffNode(devices, kAmp, "root\\app\\eq"), nullptr);  // options in the wrong order
    EXPECT_TRUE(onOffNodeIsActive(devices, kAmp, "root\\app\\fx\\on_off"));
    getOnOffNode(devices, kAmp, "root\\app\\fx")->setCandidateValue("OFF");
    // The state follows the candidate value at once, before the device confirms OFF.
    EXPECT_FALSE(onOffNodeIsActive(devices, kAmp, "root\\app\\fx\\on_off"));
}

TEST_F(TreeQueries, PresetsAndRelations) {
    // A parameter list counts through the list it refers to: presets has item type pst_amp, while
    // irs has wav.
    EXPECT_TRUE(isPresetNode(devices, kAmp, "root\\preset"));
    EXPECT_FALSE(isPresetNode(devices, kAmp, "root\\app\\preset"));  // its list holds no presets
    EXPECT_FALSE(isPresetNode(devices, kAmp, "root\\presets"));
    EXPECT_TRUE(isAncestorOf(devices, kAmp, "root\\app\\fx\\gain", "root\\app"));
    // A node counts as its own ancestor; the node comes first in the call and the supposed
    // ancestor second.
    EXPECT_TRUE(isAncestorOf(devices, kAmp, "root\\app", "root\\app"));
    EXPECT_FALSE(isAncestorOf(devices, kAmp, "root\\app", "root\\app\\fx"));
    EXPECT_FALSE(isAncestorOf(devices, kAmp, "root\\app", "root\\none"));
}

TEST_F(TreeQueries, ControlSelectionOpensTheProgramChangeScreenOnlyForMidiPc) {
    std::vector<std::string> opened;
    const MidiPcScreenOpener open = [&](const std::string& id, const std::string& path) { opened.push_back(id + path); };
    EXPECT_TRUE(reactToControlNodeSelection(devices, open, kAmp, "root\\app\\pc"));
    EXPECT_FALSE(reactToControlNodeSelection(devices, open, kAmp, "root\\app\\cc"));
    EXPECT_FALSE(reactToControlNodeSelection(devices, open, kAmp, "root\\sys"));
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(kAmp) + "root\\app\\pc"}));
}

TEST(ExtractStringValue, FirstMatchingRow) {
    const auto browse = rows({R"(root:{"type":"item"})", R"(root\sys\_colorx:{"type":"item","value":"bad"})",
                              R"(root\sys\_color:{"type":"item","value":"00ff00"})", R"(root\sys\n:{"value": "spaced"})"});
    // The row for _colorx comes first and starts with the wanted path, so its value is taken
    // before the exact _color row is reached.
    EXPECT_EQ(extractStringValueFromBrowseResponse(browse, "root\\sys\\_color"), "bad");  // a prefix, as stored
    EXPECT_EQ(extractStringValueFromBrowseResponse(browse, "root\\sys\\n"), "");
    EXPECT_EQ(extractStringValueFromBrowseResponse(browse, "root\\nothing"), "");
    // The closing quote is absent, so no value can be cut out and the result is empty.
    EXPECT_EQ(extractStringValueFromBrowseResponse(R"(root\a:{"value":"open)", "root\\a"), "");
}

}  // namespace
}  // namespace ferlo
