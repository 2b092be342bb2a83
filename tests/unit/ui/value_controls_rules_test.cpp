// The value controls' decisions: slider arithmetic, steps, link mark, menus,
// option stepping, the power switch, the action's busy state and item dispatch.

#include "recording_directory.h"

#include "tree/node_action.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"
#include "ui/rules/enum_control_rules.h"
#include "ui/rules/float_control_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

using testing::RecordingDirectory;
using testing::rows;

// Runs the decisions behind the value controls against trees built from rows, without any view.
// Float tests go from a node's value to a slider position and back, then through a transmit call
// to the text the directory recorded. Transmit calls leave a pending candidate on the node, and
// steps, dots and switches are expected to follow that candidate before the device has answered.
// Fixtures own one directory per test, while table cases that need a different tree build a fresh
// one. Time is virtual, so the delay after an action is tested without waiting.
const char* kId = "AA:BB:CC:DD:EE:10";

// One float row of the given range and curve, at root\f.
std::string floatRow(double min, double max, double shape, bool inv, double value = 0, double def = 0) {
    // The fields go through std::to_string, which keeps six decimals. That suits shapes such as
    // 0.495 but would turn 1e-300 into zero, so rows with extreme numbers have to be written by
    // hand.
    return std::string(R"(root\f:{"type":"float","min":)") + std::to_string(min) + R"(,"max":)" +
           std::to_string(max) + R"(,"shape":)" + std::to_string(shape) + R"(,"inv":)" + (inv ? "1" : "0") +
           R"(,"value":)" + std::to_string(value) + R"(,"def":)" + std::to_string(def) + "}";
}

// Holds the directory for tests that follow one node through a write or a candidate. Tests that
// loop over ranges use a local directory instead, so that each case starts with its own root\f.
class FloatSlider : public ::testing::Test {
protected:
    // The reference leads to the live node inside the fixture's directory. A later transmit on the
    // same path therefore shows up in it without another lookup.
    NodeFloat& makeFloat(double min, double max, double shape, bool inv, double value = 0, double def = 0) {
        devices.addDevice(kId, rows({R"(root:{"type":"item"})", floatRow(min, max, shape, inv, value, def)}));
        return *dynamic_cast<NodeFloat*>(devices.getNodeFromPath(kId, "root\\f"));
    }
    RecordingDirectory devices;
};

// Each row is checked in both directions. For shape 0.25 the share of the range at position p is
// (9^p - 1) / 8, so the middle gives (3 - 1) / 8 = 0.25, which is 25 in 0 to 100. An inverted
// slider mirrors the travel, which moves the ends but leaves the middle where it was.
TEST_F(FloatSlider, PositionsAndValuesFollowTheCurve) {
    struct Case {
        const char* name;
        double min, max, shape;
        bool inv;
        double value, position;
    };
    const Case cases[] = {
        // A shape below one half spends the first half of the travel on the bottom quarter.
        {"shape 0.25, middle", 0, 100, 0.25, false, 25, 0.5},
        {"shape 0.25, bottom", 0, 100, 0.25, false, 0, 0},
        {"shape 0.25, top", 0, 100, 0.25, false, 100, 1},
        {"shape 0.75, middle", 0, 100, 0.75, false, 75, 0.5},
        // Shapes outside (0, 1) and near one half are linear.
        {"shape 0", 0, 100, 0, false, 30, 0.3},
        {"shape negative", 0, 100, -2, false, 30, 0.3},
        {"shape 1", 0, 100, 1, false, 30, 0.3},
        {"shape 3", 0, 100, 3, false, 30, 0.3},
        {"shape 0.495", -10, 10, 0.495, false, 5, 0.75},
        {"shape 0.505", -10, 10, 0.505, false, -5, 0.25},
        // The inverted slider starts at max.
        {"inv, left end", -60, 0, 0.5, true, 0, 0},
        {"inv, right end", -60, 0, 0.5, true, -60, 1},
        {"inv, shape 0.25 middle", 0, 100, 0.25, true, 25, 0.5},
    };
    for (const auto& c : cases) {
        RecordingDirectory fresh;
        fresh.addDevice(kId, rows({R"(root:{"type":"item"})", floatRow(c.min, c.max, c.shape, c.inv)}));
        // The node is looked up by path and type, and the next assertion stops the test if either
        // is wrong, since the reverse mapping takes a reference.
        const auto* node = dynamic_cast<NodeFloat*>(fresh.getNodeFromPath(kId, "root\\f"));
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_NEAR(valueToSliderRange(node, c.value), c.position, 1e-9) << c.name;
        EXPECT_NEAR(sliderRangeToValue(*node, c.position), c.value, 1e-9) << c.name;
    }
}

// Starts from positions so that both ends and the steps between them are covered for every curve.
// The shapes are clear of the linear zone around one half, and the range crosses zero, so a
// mapping that forgets the minimum would fail.
TEST_F(FloatSlider, MappingsAreInversesAcrossTheTravel) {
    for (const double shape : {0.1, 0.3, 0.7, 0.9}) {
        for (const bool inv : {false, true}) {
            RecordingDirectory fresh;
            fresh.addDevice(kId, rows({R"(root:{"type":"item"})", floatRow(-20, 80, shape, inv)}));
            const auto* node = dynamic_cast<NodeFloat*>(fresh.getNodeFromPath(kId, "root\\f"));
            for (int i = 0; i <= 20; ++i) {
                // Dividing by a double matters: with integers, p would be 0 for every step but the
                // last.
                const double p = i / 20.0;
                EXPECT_NEAR(valueToSliderRange(node, sliderRangeToValue(*node, p)), p, 1e-9)
                    << "shape " << shape << " inv " << inv << " p " << p;
            }
        }
    }
}

// Covers input with no proper place on the travel. Values outside the range are clamped to an end,
// and the same holds for positions, so -5 in 0 to 10 sits at 0 and 12.5 at 1.
TEST_F(FloatSlider, OutOfRangeValuesEmptyRangesAndMissingNodes) {
    auto& node = makeFloat(0, 10, 0.3, false);
    EXPECT_DOUBLE_EQ(valueToSliderRange(&node, -5), 0);
    EXPECT_DOUBLE_EQ(valueToSliderRange(&node, 12.5), 1);
    // Positions beyond the travel stop at its ends.
    EXPECT_DOUBLE_EQ(sliderRangeToValue(node, -0.5), 0);
    EXPECT_DOUBLE_EQ(sliderRangeToValue(node, 1.5), 10);
    // A missing node gives the left end, so a caller may ask for a position before it has a node.
    EXPECT_DOUBLE_EQ(valueToSliderRange(nullptr, 5), 0);

    // With min equal to max the span is zero and a plain division would give no number. The
    // position must be 0 in both directions, even though an inverted slider starts at max, and
    // every position must map back to 7.
    for (const bool inv : {false, true}) {
        RecordingDirectory fresh;
        fresh.addDevice(kId, rows({R"(root:{"type":"item"})", floatRow(7, 7, 0.25, inv, 7)}));
        const auto* flat = dynamic_cast<NodeFloat*>(fresh.getNodeFromPath(kId, "root\\f"));
        EXPECT_DOUBLE_EQ(valueToSliderRange(flat, 7), 0) << inv;
        for (const double p : {0.0, 0.4, 1.0}) EXPECT_DOUBLE_EQ(sliderRangeToValue(*flat, p), 7) << inv << " " << p;
    }
}

// Ranges and curves at the edge of the doubles: the slider keeps a position,
// and a drag never sends a value that is not a number.
TEST_F(FloatSlider, ExtremeRangesAndCurvesNeverSendANonNumber) {
    struct Case {
        const char* name;
        // Written as JSON text so that the exponents reach the parser intact. The span from
        // -1.7e308 to 1.7e308 is 3.4e308, which is more than a double can hold, so max - min alone
        // overflows to infinity.
        const char* fields;  // min, max, shape
        bool refusesSomewhere;  // the curve has no finite value along part of the travel
    };
    const Case cases[] = {
        {"span beyond the doubles", R"("min":-1.7e308,"max":1.7e308,"shape":0.5)", false},
        {"span beyond the doubles, curved", R"("min":-1.7e308,"max":1.7e308,"shape":0.25)", false},
        {"shape next to zero", R"("min":0.0,"max":10.0,"shape":1e-300)", true},
        {"shape next to one", R"("min":0.0,"max":10.0,"shape":0.9999999999999999)", false},
    };
    for (const auto& c : cases) {
        // Adds the case name to every failure below, including the checks that print only a value
        // or a text.
        SCOPED_TRACE(c.name);
        RecordingDirectory fresh;
        fresh.addDevice(kId, rows({R"(root:{"type":"item"})",
                                   std::string(R"(root\f:{"type":"float","value":0.0,)") + c.fields + "}"}));
        auto& node = *dynamic_cast<NodeFloat*>(fresh.getNodeFromPath(kId, "root\\f"));
        for (const double value : {node.min, 0.0, node.max}) {
            const double position = valueToSliderRange(&node, value);
            // Both comparisons are false for a NaN, so this check rejects it as well as positions
            // outside the travel.
            EXPECT_TRUE(position >= 0 && position <= 1) << value << " -> " << position;
        }
        // The capture starts before the writes, because the refusal is logged while a value is
        // being sent.
        testing::CapturedLog log;
        // Sends both ends and the middle in a row, as a quick drag would. A value that is not
        // finite has to be refused here and must not reach the recorded text.
        for (const double p : {0.0, 0.5, 1.0}) nodeFloatTransmitData(fresh, kId, "root\\f", sliderRangeToValue(node, p));
        for (const auto& text : fresh.texts()) EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(fresh.texts().size(), 1u);  // the burst left one write
        // The log line must appear for the case that has such positions and stay away for the
        // others, so a refusal of good values would fail too.
        EXPECT_EQ(log.contains("nodeFloatTxData. refused a value that is not a finite number."), c.refusesSomewhere);
    }
}

// The node starts at 50, the linear middle, so a result of 25 can come only from the curve. The
// recorded text also fixes the format of a write, with six decimals.
TEST_F(FloatSlider, MiddleOfAQuarterShapedSliderWritesTwentyFive) {
    auto& node = makeFloat(0, 100, 0.25, false, 50);
    nodeFloatTransmitData(devices, kId, "root\\f", sliderRangeToValue(node, 0.5));
    ASSERT_EQ(devices.texts().size(), 1u);
    EXPECT_EQ(devices.texts()[0], R"(write root\f:{"value":25.000000})");
}

// A step converts the value to a position, moves it by 0.01 and converts it back. In 0 to 200 the
// value 100 sits at 0.5, and 0.51 gives 102. On the curve, 25 also sits at 0.5 but 0.51 gives
// about 25.83, where a hundredth of the range would give 26.
TEST_F(FloatSlider, StepsMoveOneHundredthOfTheTravel) {
    struct Case {
        const char* name;
        double min, max, shape;
        bool inv;
        double value;
        int direction;
        double expected;
    };
    const Case cases[] = {
        {"linear up", 0, 200, 0.5, false, 100, +1, 102},
        {"linear down", 0, 200, 0.5, false, 100, -1, 98},
        {"plus at max stays", 0, 10, 0.5, false, 10, +1, 10},
        {"minus at min stays", 0, 10, 0.5, false, 0, -1, 0},
        // Inverted: the plus button moves the slider right, which lowers the value.
        {"inv plus lowers", 0, 100, 0.5, true, 50, +1, 49},
        {"inv minus raises", 0, 100, 0.5, true, 50, -1, 51},
        {"inv plus at min stays", 0, 100, 0.5, true, 0, +1, 0},
        // Along a curve the step follows the travel, not the value range.
        {"curved up from the middle", 0, 100, 0.25, false, 25, +1, 100 * (std::pow(9.0, 0.51) - 1) / 8},
    };
    for (const auto& c : cases) {
        RecordingDirectory fresh;
        fresh.addDevice(kId, rows({R"(root:{"type":"item"})", floatRow(c.min, c.max, c.shape, c.inv, c.value)}));
        const auto* node = dynamic_cast<NodeFloat*>(fresh.getNodeFromPath(kId, "root\\f"));
        // The direction refers to the slider, +1 being right. That is why an inverted node at its
        // minimum, already at the right end, stays there on a plus.
        EXPECT_NEAR(steppedValue(*node, c.direction), c.expected, 1e-9) << c.name;
    }
}

TEST_F(FloatSlider, StepsStartFromTheCandidate) {
    auto& node = makeFloat(0, 100, 0.5, false, 10);
    node.setCandidateValue(60);
    // The step counts from the pending 60 and not from the reported 10. Quick presses would
    // otherwise all start from the same old value.
    EXPECT_NEAR(steppedValue(node, +1), 61, 1e-9);
}

TEST_F(FloatSlider, DotFollowsTheDisplayedValue) {
    auto& node = makeFloat(0, 10, 0.5, false, 4, 5);
    // The value 4 differs from the default 5, which is what the dot tells the user.
    EXPECT_TRUE(floatMenuDot(node));
    // The write of the default is still pending: the candidate already clears the dot.
    nodeFloatTransmitData(devices, kId, "root\\f", node.def);
    EXPECT_FALSE(floatMenuDot(node));
}

// --- Link mark and menu

class LinksAndMenus : public ::testing::Test {
protected:
    // Builds one multi-control with three link slots: one aimed at vol through extra backslashes,
    // one at gain, which lacks the link flag, and one left empty. JSON decoding halves the eight
    // backslashes in the first target to four, and two rounds of collapsing leave one. The two
    // controllers under root\midi both refer to gain.
    void SetUp() override {
        devices.addDevice(
            kId, rows({
                     R"(root:{"type":"item"})",
                     R"(root\app:{"type":"item"})",
                     R"(root\app\vol:{"type":"float","link":true})",
                     R"(root\app\pos:{"type":"float","link":true})",
                     R"(root\app\gain:{"type":"float"})",
                     R"(root\app\free:{"type":"float","link":true})",
                     R"(root\app\ctl:{"type":"item","item_type":"module","value":"mctrl"})",
                     R"(root\app\ctl\src:{"type":"enum","options":["EXP 1"],"value":"EXP 1"})",
                     R"(root\app\ctl\lrn:{"type":"enum","options":["ON","OFF"],"value":"OFF"})",
                     R"(root\app\ctl\_st:{"type":"float"})",
                     R"(root\app\ctl\lnk0:{"type":"item"})",
                     R"(root\app\ctl\lnk0\min:{"type":"float"})",
                     R"(root\app\ctl\lnk0\max:{"type":"float"})",
                     R"(root\app\ctl\lnk0\lnk:{"type":"item","value":"root\\\\\\\\app\\\\\\\\vol"})",
                     R"(root\app\ctl\lnk1:{"type":"item"})",
                     R"(root\app\ctl\lnk1\min:{"type":"float"})",
                     R"(root\app\ctl\lnk1\max:{"type":"float"})",
                     R"(root\app\ctl\lnk1\lnk:{"type":"item","value":"root\\app\\gain"})",
                     R"(root\app\ctl\lnk2:{"type":"item"})",
                     R"(root\app\ctl\lnk2\min:{"type":"float"})",
                     R"(root\app\ctl\lnk2\max:{"type":"float"})",
                     R"(root\app\ctl\lnk2\lnk:{"type":"item","value":""})",
                     R"(root\midi:{"type":"item"})",
                     R"(root\midi\cc:{"type":"ctrl","src":"midicc","ref":"root\\app\\gain"})",
                     R"(root\midi\pc:{"type":"ctrl","src":"midipc","ref":"root\\app\\gain"})",
                 }));
        auto data = getMCtrlData(devices, kId, "root\\app\\ctl");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // multi having its entry.
        ASSERT_TRUE(data.has_value());
        multi.push_back(*data);
    }
    // The path has to exist in the tree above, because the lookup result is dereferenced directly.
    Node& node(const std::string& path) { return *devices.getNodeFromPath(kId, path); }
    RecordingDirectory devices;
    std::vector<MultiControlNodeData> multi;
};

TEST_F(LinksAndMenus, LinkMark) {
    struct Case {
        const char* name;
        const char* path;
        std::size_t controllers;
        bool linked;
    };
    const Case cases[] = {
        // Quadrupled backslashes collapse, twice over, into the single separator.
        {"target with doubled backslashes", "root\\app\\vol", 0, true},
        {"linkable, no link", "root\\app\\pos", 0, false},
        {"linkable, no link, a controller", "root\\app\\pos", 1, true},
        // Without the link flag the multi-control links are not looked at.
        {"target but not linkable", "root\\app\\gain", 0, false},
        {"not linkable, controllers", "root\\app\\gain", 2, true},
    };
    // Controllers and multi-control links are separate reasons for the mark. A controller count
    // above zero is enough by itself, even for a node without the link flag.
    for (const auto& c : cases) EXPECT_EQ(nodeIsLinked(node(c.path), multi, c.controllers), c.linked) << c.name;

    // The link item's pending value counts, as the link editor sets it.
    dynamic_cast<NodeItem*>(&node("root\\app\\ctl\\lnk2\\lnk"))->setCandidateValue("root\\app\\free");
    // The multi-control data was gathered in SetUp, before the candidate was set. The check must
    // therefore look at the link item's current state and not at a target text remembered from
    // then.
    EXPECT_TRUE(nodeIsLinked(node("root\\app\\free"), multi, 0));
}

TEST_F(LinksAndMenus, MenuEntriesInOrder) {
    const std::vector<NodeControl*> controllers{dynamic_cast<NodeControl*>(&node("root\\midi\\cc")),
                                                dynamic_cast<NodeControl*>(&node("root\\midi\\pc"))};
    // The order is fixed: the default entry, then the controllers in the order given, then the
    // extra options. A controller's entry shows its source and carries its path as the value,
    // which is how the later choice finds the node.
    const auto entries = parameterMenuEntries("Set default value", controllers, {{"Lock to tempo", "lock", "timer"}});
    EXPECT_EQ(entries, (std::vector<ParameterMenuEntry>{
                           {"Set default value", "set_default_value", "restore"},
                           {"midicc", "root\\midi\\cc", "link"},
                           {"midipc", "root\\midi\\pc", "link"},
                           {"Lock to tempo", "lock", "timer"},
                       }));
}

TEST_F(LinksAndMenus, MenuChoice) {
    int asked = 0;
    const auto reacted = [&](bool answer) {
        // The inner function captures the answer by value because the outer parameter is gone by
        // the time it is called. The counter is shared by reference to show whether the question
        // was asked at all.
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };
    EXPECT_EQ(chooseMenuEntry("set_default_value", reacted(true)), MenuChoice::WriteDefault);
    // Choosing the default is settled by its key alone, so the tree must not be asked, which could
    // open a screen as a side effect.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(chooseMenuEntry("root\\midi\\pc", reacted(true)), MenuChoice::HandledByController);
    EXPECT_EQ(chooseMenuEntry("lock", reacted(false)), MenuChoice::ExtraOptions);
    // Both other choices were put to the tree, and its answer decided between the controller and
    // the extra options.
    EXPECT_EQ(asked, 2);

    // The tree's answer for the two kinds of controller: only program change opens a screen.
    int opened = 0;
    // Counts the calls in place of opening a real screen.
    const MidiPcScreenOpener opener = [&](const std::string&, const std::string&) { ++opened; };
    EXPECT_TRUE(reactToControlNodeSelection(devices, opener, kId, "root\\midi\\pc"));
    EXPECT_FALSE(reactToControlNodeSelection(devices, opener, kId, "root\\midi\\cc"));
    // The program change reaction opened the screen once, and the control change one did not touch
    // the opener.
    EXPECT_EQ(opened, 1);
}

// --- Enumerations, switch, action, items

TEST(EnumSelectorTest, PreviousAndNext) {
    // Three options are enough to tell a wrap from a plain step: from A, previous is C, while next
    // is B.
    const std::vector<std::string> abc{"A", "B", "C"};
    // Both selectors wrap at the ends. They differ for a current value that is not among the
    // options: Full sends previous to the first option and next to the last, while Compact offers
    // neither. A single option wraps to itself, and an empty list gives nothing.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* current;
        EnumSelector selector;
        std::optional<std::string> previous, next;
    };
    const Case cases[] = {
        {"wrap at the start", abc, "A", EnumSelector::Full, "C", "B"},
        {"middle", abc, "B", EnumSelector::Full, "A", "C"},
        {"wrap at the end", abc, "C", EnumSelector::Full, "B", "A"},
        {"compact wraps too", abc, "A", EnumSelector::Compact, "C", "B"},
        {"outside the options, full", abc, "X", EnumSelector::Full, "A", "C"},
        {"outside the options, compact", abc, "X", EnumSelector::Compact, std::nullopt, std::nullopt},
        {"single option", {"Only"}, "Only", EnumSelector::Compact, "Only", "Only"},
        {"no options", {}, "", EnumSelector::Full, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(previousOption(c.options, c.current, c.selector), c.previous) << c.name;
        EXPECT_EQ(nextOption(c.options, c.current, c.selector), c.next) << c.name;
    }
}

// Shares a tree of enumerations and actions. The two on_off nodes differ in their options alone,
// and the two actions differ in whether they carry an action type.
class EnumNodes : public ::testing::Test {
protected:
    void SetUp() override {
        devices.addDevice(kId, rows({
                                   R"(root:{"type":"item"})",
                                   R"(root\one:{"type":"enum","options":["Only"],"value":"Only"})",
                                   R"(root\abc:{"type":"enum","options":["A","B","C"],"value":"B","def":"A"})",
                                   R"(root\on_off:{"type":"enum","options":["ON","OFF"],"value":"OFF"})",
                                   R"(root\f\on_off:{"type":"enum","options":["ON","OFF","AUTO"],"value":"ON"})",
                                   R"(root\go:{"type":"action","value":"idle","action_type":"smp_cfm"})",
                                   R"(root\now:{"type":"action","value":"idle"})",
                               }));
    }
    template <typename T>
    T* node(const std::string& path) {
        // Gives null when the node is of another type, so a test names the type it expects along
        // with the path.
        return dynamic_cast<T*>(devices.getNodeFromPath(kId, path));
    }
    RecordingDirectory devices;
};

TEST_F(EnumNodes, FullControlNeedsAChoiceAndDotFollowsTheDefault) {
    // A single option leaves nothing to choose, so the full control stays hidden, as it does when
    // there is no node.
    EXPECT_FALSE(enumDrawerShows(node<NodeEnum>("root\\one")));
    EXPECT_TRUE(enumDrawerShows(node<NodeEnum>("root\\abc")));
    EXPECT_FALSE(enumDrawerShows(nullptr));

    auto& abc = *node<NodeEnum>("root\\abc");
    // The value B is not the default A. After A is sent, the pending value clears the dot without
    // an answer from the device.
    EXPECT_TRUE(enumMenuDot(abc, false));
    nodeEnumTransmitData(devices, kId, "root\\abc", "A");
    EXPECT_FALSE(enumMenuDot(abc, false));
    // The second argument brings the dot up by itself, even though the displayed value is now the
    // default.
    EXPECT_TRUE(enumMenuDot(abc, true));
}

TEST_F(EnumNodes, OnOffPress) {
    // A pending "ON" counts as on: the next press writes "OFF".
    nodeEnumTransmitData(devices, kId, "root\\on_off", "ON");
    // The device still reports OFF, so this holds only because the pending write is taken into
    // account.
    ASSERT_TRUE(onOffNodeIsActive(devices, kId, "root\\on_off"));
    // The first argument says whether the node is a valid switch and the second whether it is on.
    // The result is the opposite state to write.
    EXPECT_EQ(onOffPressWrite(isOnOffNode(devices, kId, "root\\on_off"), true), "OFF");
    EXPECT_EQ(onOffPressWrite(true, false), "ON");
    // Options other than exactly ON and OFF: no valid switch, presses ignored.
    EXPECT_FALSE(isOnOffNode(devices, kId, "root\\f\\on_off"));
    // An invalid switch gives no value at all, so the caller has nothing to send whichever state
    // it shows.
    EXPECT_EQ(onOffPressWrite(false, true), std::nullopt);
}

TEST_F(EnumNodes, ActionBusyAndConfirmation) {
    auto& go = *node<NodeAction>("root\\go");
    auto& now = *node<NodeAction>("root\\now");
    EXPECT_FALSE(actionIsBusy(go));
    // The two actions differ in their action_type, and the one without it runs without asking.
    EXPECT_TRUE(actionNeedsConfirmation(go));
    EXPECT_FALSE(actionNeedsConfirmation(now));

    // Triggered: locked at once, and still locked until 333 ms after the answer.
    nodeActionTrigger(devices, kId, "root\\now");
    EXPECT_TRUE(actionIsBusy(now));
    // The queue entry keeps the completion callback, which lets the test decide when the device
    // answers.
    ASSERT_EQ(devices.queue.size(), 1u);
    devices.queue[0].onComplete("ok");
    // The lock is counted from the answer: 300 ms is still inside the 333 ms, and the further 40
    // ms make 340, which is past it.
    devices.virtualClock().advance(300);
    EXPECT_TRUE(actionIsBusy(now));
    devices.virtualClock().advance(40);
    EXPECT_FALSE(actionIsBusy(now));

    // The device reports it running.
    now.value = "run";
    // The delay is already over here, so the reported value alone makes the action busy again.
    EXPECT_TRUE(actionIsBusy(now));
}

// An empty source means that no drawer is chosen. A color item ignores its value, while a module
// is picked by an exact match, so a different case or a trailing space finds nothing. Folder types
// give none even with a value that would suit a module.
TEST(ItemDispatchTest, ByTypeAndValue) {
    struct Case {
        const char* itemType;
        const char* value;
        const char* source;
    };
    const Case cases[] = {
        {"color", "ff0000", "ParameterColorDrawer.qml"},
        {"color", "", "ParameterColorDrawer.qml"},
        {"module", "partempo", "ParameterTempoDrawer.qml"},
        {"module", "tuner", "TunerDrawer.qml"},
        {"module", "qorroaster", "QorRoasterDrawer.qml"},
        {"module", "QORROASTER", ""},
        {"module", "eq_nbands", "EqNBandsDrawer.qml"},
        {"module", "mctrl", "MultiControlDrawer.qml"},
        {"module", "PARTEMPO", ""},
        {"module", "partempo ", ""},
        {"module", "spaceship", ""},
        {"hfolder", "partempo", ""},
        {"sfolder", "", ""},
        {"vfolder_av", "", ""},
        {"", "color", ""},
        {"Color", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemDrawerSource(c.itemType, c.value), c.source) << c.itemType << " / " << c.value;
}

}  // namespace
}  // namespace ferlo
