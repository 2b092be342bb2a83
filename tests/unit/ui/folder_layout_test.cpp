/*
 * Checks how a folder of a device's tree becomes a screen: which children are tabs or sections, in
 * what order the parts are laid out, which controls a part holds, and how power switches and tab
 * gestures behave. Apart from the gesture table, the tests run against one browsed tree, kBrowse,
 * so a change to its rows or their order shifts the expected values. Selected folders and section
 * choices are stored in the device set, while values, styles and pending choices live in the
 * tree's nodes. The rules are asked again after each change to see its effect.
 */
#include "devices_world.h"
#include "tree/node_enum.h"
#include "tree/nodes_system.h"
#include "ui/rules/folder_layout_rules.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::DevicesWorld;
using testing::kAmp;
using testing::rows;
using testing::ScriptedDevice;
using Kind = LayoutPart::Kind;

// root\app: a level before the tabs, three tabs (icon style, with and without
// power), a control after them; tab fx has sections of each kind.
const std::string kBrowse = rows({
    R"(root:{"type":"item"})",
    R"(root\app:{"type":"item"})",
    R"(root\app\vol:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
    R"(root\app\amp:{"type":"item","item_type":"hfolder","style":"mode:mini;img:amp"})",
    R"(root\app\amp\on_off:{"type":"enum","value":"ON","options":["ON","OFF"]})",
    R"(root\app\amp\gain:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
    R"(root\app\fx:{"type":"item","item_type":"hfolder"})",
    R"(root\app\fx\mix:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
    R"(root\app\fx\main:{"type":"item","item_type":"vfolder_av"})",
    R"(root\app\fx\main\rate:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
    R"(root\app\fx\more:{"type":"item","item_type":"vfolder_tc"})",
    R"(root\app\fx\more\on_off:{"type":"enum","value":"OFF","options":["ON","OFF"]})",
    R"(root\app\fx\more\depth:{"type":"float","value":0.5,"min":0.0,"max":1.0,"style":"visible:false"})",
    R"(root\app\fx\plain:{"type":"item","item_type":"vfolder"})",
    R"(root\app\fx\tail:{"type":"enum","value":"A","options":["A","B"]})",
    R"(root\app\almost:{"type":"item","item_type":"hfolderx"})",
    R"(root\app\tempo:{"type":"action","value":"idle"})",
    R"(root\app\wave:{"type":"array","value":""})",
});

// Each test starts connected to a device that answers the browse with kBrowse.
class FolderLayoutTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture and runs this for each test, so a folder selected or a
    // switch changed in one test does not reach the next.
    void SetUp() override {
        world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
        world.connect(kAmp);
    }
    // Built before amp, which takes its clock, and destroyed after it.
    DevicesWorld world;
    ScriptedDevice amp{world.clock, kBrowse};
};

TEST_F(FolderLayoutTest, TabsAndSectionsByItemType) {
    const auto app = getHVFolders(world.set, kAmp, "root\\app");
    // "hfolderx" is not a tab.
    EXPECT_EQ(app.tabs, (std::vector<std::string>{"root\\app\\amp", "root\\app\\fx"}));
    // The sections inside fx do not count here: only direct children of the folder are looked at.
    EXPECT_TRUE(app.sections.empty());
    // A suffix is allowed for sections: "vfolder_av" and "vfolder_tc" count as well as plain
    // "vfolder". mix and tail are values, so they are left out.
    const auto fx = getHVFolders(world.set, kAmp, "root\\app\\fx");
    EXPECT_EQ(fx.sections,
              (std::vector<std::string>{"root\\app\\fx\\main", "root\\app\\fx\\more", "root\\app\\fx\\plain"}));
    // A range bounds the scan, both ends included.
    EXPECT_EQ(getHVFolders(world.set, kAmp, "root\\app\\fx", {"root\\app\\fx\\more", "root\\app\\fx\\plain"}).sections,
              (std::vector<std::string>{"root\\app\\fx\\more", "root\\app\\fx\\plain"}));
    // An unknown path or device gives an empty result, not an error.
    EXPECT_TRUE(getHVFolders(world.set, kAmp, "root\\nowhere").tabs.empty());
    EXPECT_TRUE(getHVFolders(world.set, "AA:BB:CC:DD:EE:FF", "root\\app").tabs.empty());
}

TEST_F(FolderLayoutTest, LevelsDecideWhatIsLaidOut) {
    // The pair in braces is a range of children, and an empty string leaves that end open: the
    // first part runs up to the first tab, the last from the first tab to the end of the folder.
    // Both carry level 1, the level at which the same folder is no longer split into tabs, so
    // laying them out cannot produce the tab strip again.
    const std::vector<LayoutPart> level0 = {
        {Kind::structure, "root\\app", {"", "root\\app\\amp"}, 1},
        {Kind::tabStrip, "root\\app", {}, 0},
        {Kind::tabContent, "root\\app\\amp", {}, 0},  // nothing selected yet: the first tab
        {Kind::structure, "root\\app", {"root\\app\\amp", ""}, 1},
    };
    EXPECT_EQ(structureLayout(world.set, kAmp, "root\\app", 0), level0);
    // Level 1 draws no tabs: the folder is one control set.
    EXPECT_EQ(structureLayout(world.set, kAmp, "root\\app", 1),
              (std::vector<LayoutPart>{{Kind::controls, "root\\app", {}, 1}}));
    // Sections alternate with the control sets around them.
    const std::vector<LayoutPart> sections = {
        {Kind::controls, "root\\app\\fx", {"", "root\\app\\fx\\main"}, 0},
        {Kind::section, "root\\app\\fx\\main", {}, 0},
        {Kind::controls, "root\\app\\fx", {"root\\app\\fx\\main", "root\\app\\fx\\more"}, 0},
        {Kind::section, "root\\app\\fx\\more", {}, 0},
        {Kind::controls, "root\\app\\fx", {"root\\app\\fx\\more", "root\\app\\fx\\plain"}, 0},
        {Kind::section, "root\\app\\fx\\plain", {}, 0},
        {Kind::controls, "root\\app\\fx", {"root\\app\\fx\\plain", ""}, 0},
    };
    // Three sections give four control sets, seven parts in all. A set is listed for each gap,
    // even between main and more, where the folder has no child.
    EXPECT_EQ(structureLayout(world.set, kAmp, "root\\app\\fx", 0), sections);
    // At level 2 the sections are not split off either: one control set without a range stands for
    // the whole folder.
    EXPECT_EQ(structureLayout(world.set, kAmp, "root\\app\\fx", 2),
              (std::vector<LayoutPart>{{Kind::controls, "root\\app\\fx", {}, 2}}));
}

TEST_F(FolderLayoutTest, TheSelectedTabFollowsTheSelectedFolder) {
    const std::vector<std::string> tabs{"root\\app\\amp", "root\\app\\fx"};
    // After the browse the folder controller chose the first tab.
    auto strip = tabStripOf(world.set, kAmp, tabs);
    EXPECT_EQ(strip.selected, (std::vector<bool>{true, false}));
    EXPECT_EQ(strip.contentFolder, "root\\app\\amp");
    // amp has "mode:mini" in its style and fx has no style; one such tab is enough.
    EXPECT_TRUE(strip.anyMini);
    // The mini tab makes the strip 66 high; the strip with fx alone, at the end of this test, is
    // 60.
    EXPECT_EQ(strip.height(), 66);
    EXPECT_TRUE(strip.separated);  // other children follow the tabs

    // Selecting a folder changes the device set, not the strip already returned, so the strip is
    // asked for again.
    world.set.setSelectedFolder(kAmp, "root\\app\\fx");
    strip = tabStripOf(world.set, kAmp, tabs);
    EXPECT_EQ(strip.selected, (std::vector<bool>{false, true}));
    EXPECT_EQ(strip.contentFolder, "root\\app\\fx");

    // A strip none of whose tabs holds the selected folder marks none and shows its first.
    strip = tabStripOf(world.set, kAmp, {"root\\app\\amp"});
    EXPECT_EQ(strip.selected, (std::vector<bool>{false}));
    EXPECT_EQ(strip.contentFolder, "root\\app\\amp");
    EXPECT_EQ(tabStripOf(world.set, kAmp, {"root\\app\\fx"}).height(), 60);
}

TEST_F(FolderLayoutTest, AControlSetSkipsFoldersPowerSwitchesAndNonValues) {
    // The set follows the order of the tree. The folders among the children are still listed, as
    // kind item, so a caller gets an entry for them but no value to draw.
    const auto set = buildDSPNodes(world.set, kAmp, "root\\app");
    std::vector<std::pair<std::string, ControlKind>> controls;
    for (const auto& c : set.controls) controls.emplace_back(c.path, c.kind);
    EXPECT_EQ(controls, (std::vector<std::pair<std::string, ControlKind>>{
                            {"root\\app\\vol", ControlKind::floatValue},
                            {"root\\app\\amp", ControlKind::item},  // draws nothing: the dispatcher's job
                            {"root\\app\\fx", ControlKind::item},
                            {"root\\app\\almost", ControlKind::item},
                            {"root\\app\\tempo", ControlKind::action},
                        }));
    // The array gets no control and is not followed.
    EXPECT_EQ(std::count(set.paths.begin(), set.paths.end(), "root\\app\\wave"), 0);

    const auto more = buildDSPNodes(world.set, kAmp, "root\\app\\fx\\more");
    // Stops here on a wrong count, since the lines below index the first control.
    ASSERT_EQ(more.controls.size(), 1u);
    // depth is listed although its style says "visible:false": hiding does not remove a control
    // from the set, it only shows in the visibility key.
    EXPECT_EQ(more.controls[0].path, "root\\app\\fx\\more\\depth");
    // The on/off node gets no control but is followed; it enables its folder's controls.
    EXPECT_EQ(more.paths, (std::vector<std::string>{"root\\app\\fx\\more\\on_off", "root\\app\\fx\\more\\depth"}));
    EXPECT_EQ(more.controls[0].enablers, (std::vector<std::string>{"root\\app\\fx\\more\\on_off"}));
    // A folder that does not exist gives an empty set.
    EXPECT_TRUE(buildDSPNodes(world.set, kAmp, "root\\nowhere").controls.empty());
}

TEST_F(FolderLayoutTest, TheVisibilityKeyChangesWithAChildsVisibilityOnly) {
    // Taken before any message, as the key the later ones are compared with.
    const auto before = buildDSPNodes(world.set, kAmp, "root\\app\\fx\\more").visibilityKey;
    auto& tree = *world.set.getDevice(kAmp)->nodesSystem;
    // A new value, 0.5 to 0.7, must leave the key alone, or a caller comparing keys would see a
    // change at each turn of a knob.
    tree.interpretMessage(R"(root\app\fx\more\depth:{"value":0.7})");
    EXPECT_EQ(buildDSPNodes(world.set, kAmp, "root\\app\\fx\\more").visibilityKey, before);
    // The style goes from "visible:false" to "visible:true", which has to give a different key.
    tree.interpretMessage(R"(root\app\fx\more\depth:{"style":"visible:true"})");
    EXPECT_NE(buildDSPNodes(world.set, kAmp, "root\\app\\fx\\more").visibilityKey, before);
}

TEST_F(FolderLayoutTest, SectionsOpenBySuffixAndRememberTheUsersChoice) {
    struct Case {
        const char* path;
        bool open, alwaysOpen;
    };
    // The states before the user has chosen anything: "_av" is open for good, "_tc" starts closed,
    // a plain vfolder starts open but may be closed, and a tab folder counts as closed.
    const Case cases[] = {{"root\\app\\fx\\main", true, true},
                          {"root\\app\\fx\\more", false, false},
                          {"root\\app\\fx\\plain", true, false},
                          {"root\\app\\amp", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(vFolderOpenCondition(world.set, kAmp, c.path), c.open) << c.path;
        EXPECT_EQ(sectionAlwaysOpen(world.set, kAmp, c.path), c.alwaysOpen) << c.path;
    }
    // Both choices are the opposite of the starting state, so a choice that is ignored can be told
    // from one that is followed: more was closed and is opened, main was open and is told to
    // close.
    world.set.setVFolderVisibility(kAmp, "root\\app\\fx\\more", true);
    world.set.setVFolderVisibility(kAmp, "root\\app\\fx\\main", false);
    EXPECT_TRUE(vFolderOpenCondition(world.set, kAmp, "root\\app\\fx\\more"));
    EXPECT_TRUE(vFolderOpenCondition(world.set, kAmp, "root\\app\\fx\\main"));  // "_av" ignores the choice
}

TEST_F(FolderLayoutTest, FolderPowerAndItsToggle) {
    // A folder's power is read from its on_off child: "ON" under amp, "OFF" under more.
    EXPECT_TRUE(folderIsOn(world.set, kAmp, "root\\app\\amp"));
    EXPECT_FALSE(folderIsOn(world.set, kAmp, "root\\app\\fx\\more"));
    EXPECT_TRUE(folderIsOn(world.set, kAmp, "root\\app\\fx"));  // no switch: on
    // The answer is the option a toggle would choose, so the opposite of the current one. Without
    // a switch there is nothing to choose, hence nullopt for fx.
    EXPECT_EQ(onOffToggleOption(world.set, kAmp, "root\\app\\amp"), "OFF");
    EXPECT_EQ(onOffToggleOption(world.set, kAmp, "root\\app\\fx\\more"), "ON");
    EXPECT_EQ(onOffToggleOption(world.set, kAmp, "root\\app\\fx"), std::nullopt);
    // A pending choice counts.
    auto* onOff = dynamic_cast<NodeEnum*>(world.set.getNodeFromPath(kAmp, "root\\app\\amp\\on_off"));
    // The candidate alone turns both answers round; no message from the device is needed. A second
    // toggle therefore goes back to "ON" instead of asking for "OFF" again.
    onOff->setCandidateValue("OFF");
    EXPECT_FALSE(folderIsOn(world.set, kAmp, "root\\app\\amp"));
    EXPECT_EQ(onOffToggleOption(world.set, kAmp, "root\\app\\amp"), "ON");
}

TEST(TabGestureTest, IconTabsToggleOnTheSecondTapAndOnALongPress) {
    struct Case {
        bool iconStyle, selected, hasOnOff;
        TabGesture tap, longPress;
    };
    // The second flag of each gesture is the toggle. A tap sets it only for an icon tab that is
    // already selected, a long press only for an icon tab with a switch. An icon tab without a
    // switch treats a long press like a first tap, and a tab without the icon style ignores it.
    const Case cases[] = {
        {true, false, true, {true, false}, {false, true}},
        {true, true, true, {true, true}, {false, true}},
        {true, false, false, {true, false}, {true, false}},
        {false, true, true, {true, false}, {false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tabTap(c.iconStyle, c.selected), c.tap);
        EXPECT_EQ(tabLongPress(c.iconStyle, c.hasOnOff), c.longPress);
    }
}

}  // namespace
}  // namespace ferlo
