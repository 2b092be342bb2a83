// The multi-control panel (address menu, learn, links and their range texts)
// and the program-change screen (steps, the list, duplicates, whole-list writes).

#include "recording_directory.h"

#include "base/debug_log.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/rules/midi_pc_rules.h"
#include "ui/rules/multi_control_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::RecordingDirectory;
using testing::rows;

// The one identifier used for each device these tests register, so tree lookups, list reads and
// expected writes all address the same tree.
const char* kId = "AA:BB:CC:DD:EE:16";

// Collects the debug print lines of one test.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so the capture has to stay where it was created
    // while it is installed. Pieces are appended without a separator, which lets contains() find a
    // line that was printed in several parts.
    LogCapture() {
        setDebugPrintSink([this](std::string_view piece) { text_ += std::string(piece); });
    }
    // The sink is put back before text_ is destroyed; otherwise the next debug print would append
    // to a string that no longer exists.
    ~LogCapture() { resetDebugPrintSink(); }
    bool contains(const std::string& part) const { return text_.find(part) != std::string::npos; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// --- Program-change map

TEST(ProgramChangeSteps, PlusMinusAndTheLastButton) {
    // A program is 0 to 127 and -1 stands for an unassigned row. Step 0 is a toggle: a valid
    // program such as 64 becomes -1, while anything outside the range (-5, -1, 200) becomes 0.
    struct Case {
        long long value;
        long long plus, minus, last;
    };
    const Case cases[] = {
        {0, 1, -1, -1},      // minus below 0 removes
        {127, -1, 126, -1},  // plus above 127 removes
        {-1, 0, 0, 0},       // an unassigned row comes back at program 0
        {200, 0, 127, 0},    // out of range from above: minus lands on 127
        {64, 65, 63, -1},   {-5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepProgramChange(c.value, +1), c.plus) << c.value;
        EXPECT_EQ(stepProgramChange(c.value, -1), c.minus) << c.value;
        EXPECT_EQ(stepProgramChange(c.value, 0), c.last) << c.value;
    }
}

// Builds a tree whose control at root\midi\pc reaches the preset list through a parameter list:
// ref names root\app\preset, whose own ref names root\mem\pst. The value is pasted in as raw JSON,
// so a case can pass a list or a bare number. The ref lands inside a JSON string, so its
// backslashes must already be doubled; the default reads root\app\preset once parsed.
std::string pcTree(const std::string& value, const std::string& ref = "root\\\\app\\\\preset") {
    return rows({
        R"(root:{"type":"item"})",
        R"(root\app:{"type":"item"})",
        R"(root\app\preset:{"type":"plist","ref":"root\\mem\\pst"})",
        R"(root\app\gain:{"type":"float"})",
        R"(root\mem:{"type":"item"})",
        R"(root\mem\pst:{"type":"list","item_type":"pst"})",
        R"(root\midi:{"type":"item"})",
        R"(root\midi\pc:{"type":"ctrl","src":"midipc","ref":")" + ref + R"(","value":)" + value + "}",
    });
}

// One unusable entry rejects the whole list instead of being skipped, since dropping it would
// shift the rows after it. Range is not checked here: 200 is read as it stands.
TEST(ProgramChangeList, ReadFromTheControl) {
    struct Case {
        const char* name;
        std::string value;
        std::string ref;
        // No value means the control cannot be read as a program list. That differs from an empty
        // list, which is a valid result with no rows.
        std::optional<std::vector<long long>> list;
        // Only a value that is not a list at all prints the format error; a bad entry or an
        // unsuitable ref is refused silently.
        bool logged;
    };
    const std::string preset = "root\\\\app\\\\preset";
    const Case cases[] = {
        {"numbers", "[0,5,5,-1]", preset, std::vector<long long>{0, 5, 5, -1}, false},
        {"whole numbers as text", R"(["7",200])", preset, std::vector<long long>{7, 200}, false},
        {"empty", "[]", preset, std::vector<long long>{}, false},
        {"a real number", "[1,2.5]", preset, std::nullopt, false},
        {"a word", R"([1,"x"])", preset, std::nullopt, false},
        {"not a list", "5", preset, std::nullopt, true},
        {"ref names no parameter list", "[1]", "root\\\\app\\\\gain", std::nullopt, false},
        {"ref names nothing", "[1]", "root\\\\nowhere", std::nullopt, false},
    };
    for (const auto& c : cases) {
        RecordingDirectory devices;
        // A new directory for each case keeps one case's tree out of the next, and the capture
        // starts after the tree is built so that it holds only what the reading prints.
        devices.addDevice(kId, pcTree(c.value, c.ref));
        LogCapture log;
        EXPECT_EQ(getPCList(devices, kId, "root\\midi\\pc"), c.list) << c.name;
        EXPECT_EQ(log.contains("MidiPCScreen.getPCList: ERROR in value format"), c.logged) << c.name;
    }
}

// Only programs from 0 to 127 can clash. Repeated -1 rows are simply unassigned and a repeated 200
// is ignored, while the two 127s count although another row stands between them.
TEST(ProgramChangeList, Duplicates) {
    struct Case {
        std::vector<long long> list;
        bool duplicates;
    };
    const Case cases[] = {
        {{0, 5, 5, -1}, true}, {{0, 1, 2}, false},    {{-1, -1, 3}, false},
        {{200, 200}, false},   {{127, 0, 127}, true}, {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasDuplicatePrograms(c.list), c.duplicates) << ::testing::PrintToString(c.list);
}

// Starts each test from the device list [0,5,5,-1]. The editor is a member because it carries
// knowledge of the queued write from one edit to the next; a new editor per edit would lose it.
class ProgramChangeEdits : public ::testing::Test {
protected:
    void SetUp() override { devices.addDevice(kId, pcTree("[0,5,5,-1]")); }
    // The result of the cast is dereferenced directly, so the path must name a control in the
    // loaded tree.
    NodeControl& control() { return *dynamic_cast<NodeControl*>(devices.getNodeFromPath(kId, "root\\midi\\pc")); }
    RecordingDirectory devices;
    ProgramChangeEditor editor;
};

TEST_F(ProgramChangeEdits, EachEditWritesTheWholeList) {
    // The arguments after the path are the row and the step. Row 3 holds -1, and step 0 brings it
    // back as program 0.
    EXPECT_TRUE(editor.change(devices, kId, "root\\midi\\pc", 3, 0));
    EXPECT_EQ(devices.texts(), std::vector<std::string>{R"(write root\midi\pc:{"value":[0,5,5,0]})"});
    // The control shows the new list at once, and the second edit replaces the queued write.
    EXPECT_EQ(control().getActualValue(), Json::parse("[0,5,5,0]"));
    // Row 1 goes from 5 to 4 while row 3 keeps the 0 of the first edit, so the single write left
    // in the queue carries both changes.
    EXPECT_TRUE(editor.change(devices, kId, "root\\midi\\pc", 1, -1));
    EXPECT_EQ(devices.texts(), std::vector<std::string>{R"(write root\midi\pc:{"value":[0,4,5,0]})"});
    // Beyond the end nothing happens.
    EXPECT_FALSE(editor.change(devices, kId, "root\\midi\\pc", 4, 1));
    // The four rows have indexes 0 to 3, so row 4 is the first one refused, and the queue still
    // holds just the earlier write.
    EXPECT_EQ(devices.texts().size(), 1u);
}

// The control's pending value lasts three seconds; a write that waits longer
// (a busy link) must not be overwritten by an edit built on the older list.
TEST_F(ProgramChangeEdits, AnEditBuildsOnTheWriteStillQueued) {
    ASSERT_TRUE(editor.change(devices, kId, "root\\midi\\pc", 0, +1));  // [1,5,5,-1]
    // 3500 ms is past the three seconds. After tasks() has run, the control shows the device's
    // list although the edit is still queued, which is exactly the state where the two sources
    // disagree.
    devices.virtualClock().advance(3500);
    control().tasks();
    ASSERT_EQ(control().getActualValue(), Json::parse("[0,5,5,-1]"));  // the device's list again

    // The queued write takes precedence over the control's own value, so row 0 still reads 1 here.
    EXPECT_EQ(editor.currentList(devices, kId, "root\\midi\\pc"), (std::vector<long long>{1, 5, 5, -1}));
    // Step 0 on the 5 in row 2 unassigns it. Built on the device's list, this write would start
    // with 0 and silently undo the first edit.
    ASSERT_TRUE(editor.change(devices, kId, "root\\midi\\pc", 2, 0));
    EXPECT_EQ(devices.texts(), std::vector<std::string>{R"(write root\midi\pc:{"value":[1,5,-1,-1]})"});

    // Once the write went out, the device's list counts again.
    devices.queue.front().onComplete("");
    // The entry owns the callback, so it is called before the queue is emptied. Emptying also
    // keeps the finished write out of the texts compared below.
    devices.queue.clear();
    EXPECT_FALSE(editor.writePending(devices));
    devices.virtualClock().advance(3500);
    control().tasks();
    // The device never reported the earlier edits back, so its list is still [0,5,5,-1] and only
    // row 3 differs in the new write.
    ASSERT_TRUE(editor.change(devices, kId, "root\\midi\\pc", 3, 0));
    EXPECT_EQ(devices.texts(), std::vector<std::string>{R"(write root\midi\pc:{"value":[0,5,5,0]})"});
}

TEST_F(ProgramChangeEdits, AWriteThatNeverReportsStopsCountingAfterAWhile) {
    ASSERT_TRUE(editor.change(devices, kId, "root\\midi\\pc", 0, +1));
    devices.queue.clear();  // dropped without a callback, as a full queue does
    // One millisecond past the limit the editor gives up on the lost write. Without a limit it
    // would go on building edits on a list that the device never received.
    devices.virtualClock().advance(ProgramChangeEditor::kPendingLimitMs + 1);
    control().tasks();
    EXPECT_EQ(editor.currentList(devices, kId, "root\\midi\\pc"), (std::vector<long long>{0, 5, 5, -1}));
}

// --- Multi-control

std::string slotRows(const std::string& module, int index, const std::string& target) {
    // The target is pasted into a JSON string, so callers pass it with doubled backslashes; an
    // empty target makes a free slot. The lower end starts at 25 with a default of 0, which lets a
    // test tell a reset to the default from a value left alone.
    const auto slot = module + "\\lnk" + std::to_string(index);
    return rows({
        slot + R"(:{"type":"item"})",
        slot + R"(\min:{"type":"float","min":0.0,"max":100.0,"value":25.0,"def":0.0})",
        slot + R"(\max:{"type":"float","min":0.0,"max":100.0,"value":100.0,"def":100.0})",
        slot + R"(\lnk:{"type":"item","value":")" + target + R"("})",
    });
}

// Writes a controller module followed by one link slot per target, numbered by position. The upper
// end of opt0 decides how many addresses the menu can offer, and its value of 11.4 is deliberately
// not whole, so the rounding in the learn box shows.
std::string controllerRows(const std::string& module, const std::string& source, double rangeMax,
                           const std::vector<std::string>& targets) {
    std::string out = rows({
        module + R"(:{"type":"item","item_type":"module","value":"mctrl","desc":"Expression 1"})",
        module + R"(\src:{"type":"enum","options":["MIDI CC","EXP 1"],"value":")" + source + R"("})",
        module + R"(\lrn:{"type":"enum","options":["ON","OFF"],"value":"OFF"})",
        module + R"(\_st:{"type":"float","min":0.0,"max":100.0,"value":40.0})",
        module + R"(\opt0:{"type":"float","min":0.0,"max":)" + std::to_string(rangeMax) + R"(,"value":11.4})",
    });
    // The blocks are joined with an explicit line break, as in load(), so that the first row of a
    // slot does not run into the last row before it.
    for (std::size_t i = 0; i < targets.size(); ++i) out += "\r\n" + slotRows(module, static_cast<int>(i), targets[i]);
    return out;
}

// Holds a device with two controllers, and each test has to call load() before it touches them.
// Index 0 is exp1 with slots 0 and 1 taken and 2 and 3 free; index 1 is a controller whose two
// slots are both taken.
class MultiControl : public ::testing::Test {
protected:
    // The second target of exp1 is escaped twice, so after parsing its slot holds doubled
    // backslashes, and it names a node that is not in the tree. Finding and refusing links must
    // therefore work from the stored path text alone.
    void load(const std::string& source = "MIDI CC", double rangeMax = 127) {
        auto& tree = devices.addDevice(
            kId, rows({
                     R"(root:{"type":"item"})",
                     R"(root\sys:{"type":"item"})",
                     R"(root\sys\temp_unit:{"type":"enum","options":["C","F"],"value":"F"})",
                     R"(root\app:{"type":"item"})",
                     R"(root\app\volume:{"type":"float","min":0.0,"max":100.0,"dec":0,"unit":"%","link":true})",
                     R"(root\app\chain:{"type":"item"})",
                     R"(root\app\chain\drive:{"type":"item"})",
                     R"(root\app\chain\drive\gain:{"type":"float","min":0.0,"max":10.0,"dec":1,"link":true})",
                     R"(root\app\ctl:{"type":"item"})",
                 }) + "\r\n" +
                     controllerRows("root\\app\\ctl\\exp1", source, rangeMax,
                                    {"root\\\\app\\\\volume", "root\\\\\\\\app\\\\\\\\chain\\\\\\\\wah", "", ""}) +
                     "\r\n" + controllerRows("root\\app\\ctl\\full", "EXP 1", 127, {"root\\\\a", "root\\\\b"}));
        controllers = tree.getMultiControllersCache();
    }
    // Until load() has filled the vector, at(0) throws.
    const MultiControlNodeData& exp1() const { return controllers.at(0); }
    RecordingDirectory devices;
    std::vector<MultiControlNodeData> controllers;
};

// The result stays within 0 to 1: -1 and 11 on a range of 0 to 10 give 0 and 1. A range whose ends
// are equal or reversed gives 0 instead of a division by zero or a reversed scale.
TEST(MultiControlFraction, ClampedAndSafeOnAnEmptyRange) {
    struct Case {
        double value, min, max, fraction;
    };
    const Case cases[] = {
        {5, 0, 10, 0.5}, {-1, 0, 10, 0}, {11, 0, 10, 1}, {5, 5, 5, 0}, {5, 10, 0, 0}, {-30, -60, 0, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fractionOfRange(c.value, c.min, c.max), c.fraction) << c.value << " " << c.min << " " << c.max;
}

// Two commands come first, then addresses 0 to 127 with both ends included, hence 128. The number
// in each key is what chooseMultiControlEntry() later reads back.
TEST_F(MultiControl, MenuOffersOneAddressPerWholeNumber) {
    load();
    const auto menu = multiControlMenu(exp1());
    ASSERT_EQ(menu.size(), 2u + 128u);
    EXPECT_EQ(menu[0], (MultiControlMenuEntry{"Remove all links", "detach_all", "link_off", false}));
    EXPECT_EQ(menu[1], (MultiControlMenuEntry{"Start Learn", "start_learn", "play_arrow", false}));
    EXPECT_EQ(menu[2], (MultiControlMenuEntry{"MIDI CC: 0", "add0", "settings", true}));
    EXPECT_EQ(menu.back(), (MultiControlMenuEntry{"MIDI CC: 127", "add127", "settings", true}));
    EXPECT_EQ(learnBoxAddress(exp1()), "11");

    // A pending choice already counts as learning. The controller data was collected earlier, yet
    // it shows the change because it refers to the live node, and the second entry turns into its
    // opposite.
    dynamic_cast<NodeEnum*>(devices.getNodeFromPath(kId, "root\\app\\ctl\\exp1\\lrn"))->setCandidateValue("ON");
    EXPECT_TRUE(exp1().isLearning());
    EXPECT_EQ(multiControlMenu(exp1())[1].key, "stop_learn");
}

// The cap counts addresses, which are one more than the upper end: 16383 gives 16384 entries and
// passes, 16384 gives one too many. Beyond the cap the addresses are left out altogether, not cut
// short, and the two commands remain.
TEST(MultiControlMenu, SizesAroundTheCap) {
    struct Case {
        const char* source;
        double rangeMax;
        std::size_t entries;
        bool logged;
    };
    const Case cases[] = {
        {"EXP 1", 127, 1, false},              // no address setting for this source: no learn, no addresses
        {"MIDI CC", 16383, 2 + 16384, false},  // 14-bit addresses: just inside the cap
        {"MIDI CC", 16384, 2, true},           // one more: none, and a log line
        {"MIDI CC", 1e12, 2, true},
    };
    for (const auto& c : cases) {
        RecordingDirectory devices;
        devices.addDevice(
            kId, rows({R"(root:{"type":"item"})"}) + "\r\n" + controllerRows("root\\ctl", c.source, c.rangeMax, {""}));
        // Reads a single controller by its path. The capture begins afterwards, so only lines
        // printed while the menu is built are counted.
        const auto data = getMCtrlData(devices, kId, "root\\ctl");
        ASSERT_TRUE(data);
        LogCapture log;
        EXPECT_EQ(multiControlMenu(*data).size(), c.entries) << c.source << " " << c.rangeMax;
        EXPECT_EQ(log.contains("MultiControlDrawer."), c.logged) << c.rangeMax;
    }
}

TEST_F(MultiControl, MenuChoicesWrite) {
    load();
    struct Case {
        const char* key;
        std::vector<std::string> sent;
        bool logged;
    };
    // Freeing a slot takes three writes in this order: the link is emptied, then both range ends
    // go back to their defaults. The lower end is therefore written as 0 and not as the loaded 25.
    const auto free = [](int i) {
        const auto slot = "root\\app\\ctl\\exp1\\lnk" + std::to_string(i);
        return std::vector<std::string>{"write " + slot + R"(\lnk:{"value":""})",
                                        "write " + slot + R"(\min:{"value":0.000000})",
                                        "write " + slot + R"(\max:{"value":100.000000})"};
    };
    // Four slots with three writes each give twelve expected writes, in slot order.
    std::vector<std::string> detachAll;
    for (int i = 0; i < 4; ++i)
        for (auto& text : free(i)) detachAll.push_back(text);  // free slots too
    const Case cases[] = {
        {"add12", {R"(write root\app\ctl\exp1\opt0:{"value":12.000000})"}, false},
        {"addx", {}, true},
        {"add", {}, true},
        {"start_learn", {R"(write root\app\ctl\exp1\lrn:{"value":"ON"})"}, false},
        {"stop_learn", {R"(write root\app\ctl\exp1\lrn:{"value":"OFF"})"}, false},
        {"detach_all", detachAll, false},
    };
    for (const auto& c : cases) {
        // Only the queue is emptied between cases; the tree is shared, so pending values from
        // earlier choices stay in it.
        devices.queue.clear();
        LogCapture log;
        // True means that the key belongs to the menu, not that something was written: "addx" and
        // "add" are accepted, log an error and send nothing. Only a key of no known kind returns
        // false.
        EXPECT_TRUE(chooseMultiControlEntry(devices, kId, exp1(), c.key)) << c.key;
        EXPECT_EQ(devices.texts(), c.sent) << c.key;
        EXPECT_EQ(
            log.contains("MultiControlDrawer. Failed to set a specific address from value: " + std::string(c.key)),
            c.logged)
            << c.key;
    }
    EXPECT_FALSE(chooseMultiControlEntry(devices, kId, exp1(), "something"));
}

// With two options, a step forward from the last one and a step back from the first one both cross
// the end of the list.
TEST_F(MultiControl, SourceArrowsWrapAndLearnToggles) {
    load("EXP 1");
    const auto& source = *exp1().src;
    stepSource(devices, kId, exp1(), true);  // from the last option to the first
    EXPECT_EQ(source.getActualValue(), "MIDI CC");
    stepSource(devices, kId, exp1(), false);  // and back
    EXPECT_EQ(source.getActualValue(), "EXP 1");
    // EXP 1 has no address setting, so it cannot be learning: a tap starts learn.
    toggleLearn(devices, kId, exp1());
    // Both steps wrote to the source, but the later write replaced the queued one, so a single
    // source write is left ahead of the learn write.
    EXPECT_EQ(devices.texts(), (std::vector<std::string>{R"(write root\app\ctl\exp1\src:{"value":"EXP 1"})",
                                                         R"(write root\app\ctl\exp1\lrn:{"value":"ON"})"}));
}

// The device must get the path escaped once: a double escaping would hide
// behind a device that echoes what it got.
TEST_F(MultiControl, LinkingWritesThePathEscapedOnce) {
    load();
    LogCapture log;
    // Slots 0 and 1 are taken, so the link goes to slot 2, the first free one. The doubled
    // backslashes in the expected text are the single level of JSON escaping.
    EXPECT_EQ(linkTarget(devices, kId, controllers, 0, "root\\app\\chain\\drive\\gain"), LinkResult::linked);
    EXPECT_EQ(devices.texts(), std::vector<std::string>{
                                   R"(write root\app\ctl\exp1\lnk2\lnk:{"value":"root\\app\\chain\\drive\\gain"})"});

    // A node already linked (its slot holds doubled backslashes) is not linked twice.
    devices.queue.clear();
    // The plain path has to match the stored one with its doubled backslashes. A direct comparison
    // would miss it and use up slot 2 for a second link to the same node.
    EXPECT_EQ(linkTarget(devices, kId, controllers, 0, "root\\app\\chain\\wah"), LinkResult::alreadyLinked);
    EXPECT_TRUE(log.contains("MultiControlLinkWidget. ERROR. Trying to link twice a node. Error"));
    // A controller without a free slot: nothing, and a log line.
    EXPECT_EQ(linkTarget(devices, kId, controllers, 1, "root\\app\\volume2"), LinkResult::noFreeSlot);
    EXPECT_FALSE(controllers[1].hasFreeSlot());
    // The queue was emptied before both refused attempts, so this covers the two of them.
    EXPECT_TRUE(devices.texts().empty());
    EXPECT_TRUE(log.contains("No free link slot"));
}

TEST_F(MultiControl, FindAndRemoveALink) {
    load();
    // The place is a pair of indexes, controller and slot. The search has to see past the doubled
    // backslashes in slot 1 as well.
    const auto place = findLinkOf(controllers, "root\\app\\chain\\wah");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->controller, 0u);
    EXPECT_EQ(place->slot, 1u);
    EXPECT_FALSE(findLinkOf(controllers, "root\\app\\chain\\drive\\gain"));

    // Removing the link resets only the slot that holds it, with the same three writes as
    // detaching; slot 0 keeps its target.
    removeLinksOf(devices, kId, controllers, "root\\app\\chain\\wah");
    EXPECT_EQ(devices.texts(), (std::vector<std::string>{R"(write root\app\ctl\exp1\lnk1\lnk:{"value":""})",
                                                         R"(write root\app\ctl\exp1\lnk1\min:{"value":0.000000})",
                                                         R"(write root\app\ctl\exp1\lnk1\max:{"value":100.000000})"}));
}

// The range node's position within its own range is carried over to the target's range and printed
// in the target's format. The node root\end holds 50 of 0 to 100, so it stands for one half: 300
// of 600 seconds prints as 05:00, and 50 C becomes 50 * 9 / 5 + 32 = 122 F.
TEST(MultiControlLinkTexts, InTheTargetsUnits) {
    RecordingDirectory devices;
    devices.addDevice(kId, rows({
                               R"(root:{"type":"item"})",
                               R"(root\sys:{"type":"item"})",
                               R"(root\sys\temp_unit:{"type":"enum","options":["C","F"],"value":"F"})",
                               R"(root\gain:{"type":"float","min":0.0,"max":10.0,"dec":1})",
                               R"(root\freq:{"type":"float","min":0.0,"max":100.0,"dec":0,"unit":"Hz","shape":0.25})",
                               R"(root\time:{"type":"float","min":0.0,"max":600.0,"unit":"mm:ss"})",
                               R"(root\long:{"type":"float","min":0.0,"max":7200.0,"unit":"hh:mm:ss"})",
                               R"(root\temp:{"type":"float","min":0.0,"max":100.0,"dec":0,"unit":"C"})",
                               R"(root\inv:{"type":"float","min":-60.0,"max":0.0,"dec":0,"unit":"dB","inv":1})",
                               R"(root\name:{"type":"item"})",
                               R"(root\end:{"type":"float","min":0.0,"max":100.0,"value":50.0})",
                               R"(root\empty:{"type":"float","min":5.0,"max":5.0,"value":5.0})",
                           }));
    struct Case {
        const char* target;
        const char* rangeNode;
        const char* text;
    };
    const Case cases[] = {
        {"root\\gain", "root\\end", "5.0"},
        {"root\\freq", "root\\end", "25Hz"},  // along the target's curve
        {"root\\time", "root\\end", "05:00"},
        {"root\\long", "root\\end", "1:00:00"},
        {"root\\temp", "root\\end",
         "122\xC2\xB0"
         "F"},  // 50 C in the device's unit
        {"root\\inv", "root\\end", "-30dB"},
        {"root\\gain", "root\\empty", "0.0"},  // an empty range stands for the target's min
        {"root\\name", "root\\end", ""},
        {"root\\nothing", "root\\end", ""},
    };
    for (const auto& c : cases) {
        // The range node is dereferenced below, so each case must name a float here. The target
        // has no such condition: an item without a number, or a path that names nothing, yields an
        // empty text.
        const auto* range = dynamic_cast<NodeFloat*>(devices.getNodeFromPath(kId, c.rangeNode));
        EXPECT_EQ(linkTrailingText(devices.getNodeFromPath(kId, c.target), *range), c.text) << c.target;
    }
}

}  // namespace
}  // namespace ferlo
