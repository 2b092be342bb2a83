/*
 * Checks how a list selector names its entries, steps through them, and writes a choice or a save
 * to the device. The first tests call the rules on plain strings. The later ones run on a browsed
 * device tree, where a parameter node refers to a list elsewhere in the tree: a choice shows in
 * the node at once and goes out as a write message. Those tests compare the requests the scripted
 * device received after the set-up, so time has to pass before the requests are read.
 */
#include "devices_world.h"
#include "tree/node_par_list.h"
#include "ui/rules/list_selector_rules.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::DevicesWorld;
using testing::kAmp;
using testing::rows;
using testing::ScriptedDevice;

// Labels as a list with groups of three would give them: 0 → 1A, 4 → 2B.
std::string grouped(std::size_t position) {
    // Position 4 gives 4 / 3 + 1 = 2 and 4 % 3 = 1, so "2B". The cast is needed because 'A' plus a
    // size_t is a number, not a character that can be appended.
    return std::to_string(position / 3 + 1) + static_cast<char>('A' + position % 3);
}

TEST(ListSelectorRulesTest, PopUpRowsCarryTheBankOfTheFirstPositionOfTheirName) {
    const std::vector<std::string> entries{"Clean", "", "Lead", "", "Clean", "Pad"};
    // Free slots give no row but still count as positions: Pad is at 5, so "2C". The second
    // "Clean" is at 4, which would be "2B", yet shows "1A" because the name is looked up from the
    // start.
    const std::vector<ListSelectorRow> expected{
        {"1A - Clean", "Clean", false},
        {"1C - Lead", "Lead", true},
        {"1A - Clean", "Clean", false},  // a second "Clean" still counts from the first
        {"2C - Pad", "Pad", false},
    };
    EXPECT_EQ(listSelectorRows(entries, "Lead", grouped), expected);
    // An unknown displayed name marks nothing; free slots give no rows.
    for (const auto& row : listSelectorRows(entries, "Gone", grouped)) EXPECT_FALSE(row.selected) << row.label;
    EXPECT_TRUE(listSelectorRows({"", "", ""}, "", grouped).empty());
}

TEST(ListSelectorRulesTest, StepsWrapAroundAndFallBackToTheEnds) {
    const std::vector<std::string> named{"A", "B", "C"};
    struct Case {
        std::vector<std::string> named;
        std::string displayed;
        ListStep step;
        std::optional<std::string> expected;
    };
    // Steps go through named entries only. A single entry is its own neighbour, and an empty list
    // gives nullopt, so the caller has nothing to write.
    const Case cases[] = {
        {named, "B", ListStep::previous, "A"},
        {named, "B", ListStep::next, "C"},
        {named, "A", ListStep::previous, "C"},
        {named, "C", ListStep::next, "A"},
        {named, "", ListStep::previous, "A"},  // not found: the first ...
        {named, "", ListStep::next, "C"},      // ... or the last named entry
        {named, "Z", ListStep::next, "C"},
        {{"A"}, "A", ListStep::next, "A"},
        {{}, "A", ListStep::previous, std::nullopt},
        {{}, "", ListStep::next, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayed + (c.step == ListStep::next ? " next" : " previous"));
        EXPECT_EQ(listSelectorStep(c.named, c.displayed, c.step), c.expected);
    }
}

TEST(ListSelectorRulesTest, FacesShowTwoDashesForAnEmptyOrUnknownName) {
    const std::vector<std::string> entries{"Clean", "", "Lead", "", "Pad"};
    struct Case {
        std::string displayed, preset, list;
    };
    // The preset face looks the name up for its bank, so "Gone" turns into dashes. The list face
    // gets no entries to compare with and shows any name that is not empty.
    const Case cases[] = {
        {"Lead", "1C - Lead", "Lead"},
        {"Pad", "2B - Pad", "Pad"},
        {"", "--", "--"},
        {"Gone", "--", "Gone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(presetFaceText(entries, c.displayed, grouped), c.preset) << c.displayed;
        EXPECT_EQ(listFaceText(c.displayed), c.list) << c.displayed;
    }
}

TEST(ListSelectorRulesTest, SaveAsNameKeepsPrintableAsciiAndAvoidsTakenNames) {
    const std::vector<std::string> named{"Lead", "_Lead", "Clean"};
    struct Case {
        std::string typed;
        std::optional<std::string> expected;
    };
    // Characters outside ASCII are dropped byte by byte, and 0x7F goes too, but a tab stays.
    // Underscores are then put in front until the name is free; if no character is left, there is
    // no name. The literal is split before "1" because a hex escape would otherwise take that
    // digit in.
    const Case cases[] = {
        {"Pad", "Pad"},
        {"Lead", "__Lead"},  // "Lead" and "_Lead" are both taken
        {"Clean", "_Clean"},
        {"Caf\xC3\xA9 \xE2\x82\xAC" "1", "Caf 1"},
        {"\xC3\xA9\xE2\x82\xAC", std::nullopt},
        {"", std::nullopt},
        {"tab\there\x7F", "tab\there"},
        {"say \"hi\"", "say \"hi\""},
    };
    for (const auto& c : cases) EXPECT_EQ(saveAsName(c.typed, named), c.expected) << c.typed;
}

TEST(ListSelectorRulesTest, ANewEntryNeedsAFreeSlot) {
    // The entries in use come first, then the number of slots. A list without slots counts as
    // full.
    EXPECT_TRUE(mayCreateNewEntry(11, 24));
    EXPECT_FALSE(mayCreateNewEntry(24, 24));
    EXPECT_FALSE(mayCreateNewEntry(0, 0));
}

// The name is user input: whatever it holds stays inside the JSON string and
// on one command line.
TEST(ListSelectorRulesTest, SaveMessageQuotesTheName) {
    struct Case {
        std::string name, expected;
    };
    // The expected texts are raw strings, so \r\n in them is four visible characters, while the
    // name holds a real line break. Unescaped, that break would end the write and leave "read
    // root" as a command of its own. The backslashes of the path stay single because the path
    // stands outside the JSON.
    const Case cases[] = {
        {"", R"(write root\app\preset:{"value":"","save":"save"})"},
        {"Pad", R"(write root\app\preset:{"value":"Pad","save":"save"})"},
        {"a\"b\\c", R"(write root\app\preset:{"value":"a\"b\\c","save":"save"})"},
        {"x\r\nread root", R"(write root\app\preset:{"value":"x\r\nread root","save":"save"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(listSaveMessage("root\\app\\preset", c.name), c.expected);
}

// --- On a device tree.

const std::string kBrowse = rows({
    R"(root:{"type":"item"})",
    R"(root\mem:{"type":"item"})",
    R"(root\mem\pst:{"type":"list","item_type":"pst_x","group":3,"value":["Clean","","Lead","Pad"]})",
    R"(root\mem\none:{"type":"list","item_type":"pst_x","value":["",""]})",
    R"(root\app:{"type":"item"})",
    R"(root\app\preset:{"type":"plist","desc":"Preset","ref":"root\\mem\\pst","value":"Lead"})",
    R"(root\app\empty:{"type":"plist","ref":"root\\mem\\none","value":""})",
    R"(root\app\broken:{"type":"plist","ref":"root\\app\\level","value":"Lead"})",
    R"(root\app\level:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
});

// Connected to a device with three parameters: preset refers to a list with a free slot at
// position 1, empty to a list of free slots only, and broken to a float instead of a list.
class ListSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
        world.connect(kAmp);
        // Connecting and browsing send requests too, so the count is taken last; sent() starts
        // from it.
        before = amp.end.requests().size();
    }
    // The requests sent since the set-up, polls left out.
    std::vector<std::string> sent() {
        // Writes are queued, so the clock has to run before they show among the device's requests.
        world.settle(100);
        std::vector<std::string> result;
        const auto& all = amp.end.requests();
        // The starting point does not move: a second call returns the earlier requests again.
        for (auto i = before; i < all.size(); ++i)
            if (all[i] != "read root") result.push_back(all[i]);
        return result;
    }
    // Reads the node itself, not what was sent. The path must name a plist node, since the cast
    // gives null for other types.
    std::string displayed(const std::string& path) {
        return dynamic_cast<NodeParList*>(world.set.getNodeFromPath(kAmp, path))->getActualValue();
    }

    // Has to be declared before amp, which is built with its clock.
    DevicesWorld world;
    ScriptedDevice amp{world.clock, kBrowse};
    std::size_t before = 0;
};

TEST_F(ListSelectionTest, FindsTheNodeAndItsListOnlyWhenTheRefIsAList) {
    // The result is checked with ASSERT because the next line reads through it.
    const auto found = findListSelection(world.set, kAmp, "root\\app\\preset");
    ASSERT_TRUE(found);
    // The list has groups of three, so position 3 opens the second group: 3 / 3 + 1 = 2 and 3 % 3
    // = 0 give "2A".
    EXPECT_EQ(bankLabelsOf(*found.list)(3), "2A");
    // The ways to find nothing: a ref to a float, a node that is not a parameter list, a missing
    // node, and no device.
    EXPECT_FALSE(findListSelection(world.set, kAmp, "root\\app\\broken"));
    EXPECT_FALSE(findListSelection(world.set, kAmp, "root\\app\\level"));
    EXPECT_FALSE(findListSelection(world.set, kAmp, "root\\app\\missing"));
    EXPECT_FALSE(findListSelection(world.set, "", "root\\app\\preset"));
}

TEST_F(ListSelectionTest, ChoosingWritesOnlyANamedEntry) {
    chooseListEntry(world.set, kAmp, "root\\app\\preset", "Gone");
    // The list does hold an empty string, at its free slot, but that is not an entry one can
    // choose.
    chooseListEntry(world.set, kAmp, "root\\app\\preset", "");
    EXPECT_EQ(displayed("root\\app\\preset"), "Lead");
    chooseListEntry(world.set, kAmp, "root\\app\\preset", "Pad");
    EXPECT_EQ(displayed("root\\app\\preset"), "Pad");  // at once, before any answer
    // Exactly one write also proves that the two refused choices sent nothing.
    EXPECT_EQ(sent(), std::vector<std::string>{R"(write root\app\preset:{"value":"Pad"})"});
}

TEST_F(ListSelectionTest, StepsWriteTheNeighbourAndAnEmptyListSendsNothing) {
    // From "Lead" to its neighbour "Pad", which is the last entry, so the next step wraps round to
    // "Clean". That second step starts from the name already displayed, without waiting for the
    // device.
    stepListSelection(world.set, kAmp, "root\\app\\preset", ListStep::next);
    EXPECT_EQ(displayed("root\\app\\preset"), "Pad");
    stepListSelection(world.set, kAmp, "root\\app\\preset", ListStep::next);
    EXPECT_EQ(displayed("root\\app\\preset"), "Clean");
    stepListSelection(world.set, kAmp, "root\\app\\empty", ListStep::next);
    stepListSelection(world.set, kAmp, "root\\app\\empty", ListStep::previous);
    stepListSelection(world.set, kAmp, "root\\app\\broken", ListStep::previous);
    // Both steps of the preset went into one queued write: the newest replaced the other.
    const auto messages = sent();
    // back() must not be called on an empty vector.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), R"(write root\app\preset:{"value":"Clean"})");
    // A write names its node's path, so a message for either of these nodes would contain the
    // word.
    for (const auto& message : messages) EXPECT_EQ(message.find("empty"), std::string::npos) << message;
    for (const auto& message : messages) EXPECT_EQ(message.find("broken"), std::string::npos) << message;
}

TEST_F(ListSelectionTest, SaveSendsTheQuotedNameAndReportsTheEnd) {
    int done = 0;
    // The callback counts through a reference to done, which therefore has to outlive the settling
    // below.
    transmitListSave(world.set, kAmp, "root\\app\\preset", "My \"best\"", [&](const std::string&) { ++done; });
    // level is a float, so this call sends nothing and its callback does not run.
    transmitListSave(world.set, kAmp, "root\\app\\level", "x", [&](const std::string&) { ++done; });
    EXPECT_EQ(sent(), std::vector<std::string>{R"(write root\app\preset:{"value":"My \"best\"","save":"save"})"});
    // The extra time lets the end of the save arrive and would also bring out a second report:
    // done has to be exactly 1.
    world.settle(2000);
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace ferlo
