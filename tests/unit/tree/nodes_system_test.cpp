/*
 * Pins how NodesSystem builds its nodes from browse text, where a row holds a path and its JSON,
 * and how later text changes them. interpretMessage applies rows to nodes that exist;
 * interpretPollAnswer does the same but may skip rows that would change nothing. Candidate values
 * lie over the stored ones until the ticks of the clock expire them, so a VirtualClock is declared
 * before each tree and moved by hand. Enabler lists are asked for after compileEnablerNodesCache,
 * while controllers and multi controls are read from a freshly built tree.
 */
#include "recording_directory.h"

#include "tree/multi_control_data.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <map>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::rows;

std::vector<std::string> builtPaths(const NodesSystem& tree) {
    std::vector<std::string> paths;
    for (const auto& node : tree.allNodes) paths.push_back(node->getPath());
    return paths;
}

struct BuildCase {
    const char* name;
    std::string browse;
    std::vector<std::string> expected;
};

class BuildTest : public ::testing::TestWithParam<BuildCase> {};

// A refused row is either passed over, with later rows still built, or it ends the building. Good
// rows behind the bad one tell the two apart.
TEST_P(BuildTest, BuildsTheRowsTheFormatAccepts) {
    VirtualClock clock;
    NodesSystem tree(GetParam().browse, "AA:BB:CC:DD:EE:FF", clock);
    EXPECT_EQ(builtPaths(tree), GetParam().expected);
}

const std::string kRoot = R"(root:{"type":"item"})";

// Parents must come before children: root\a\x is lost because root\a follows it, while root\a\y is
// built. Type names are matched with their case, so Float is unknown. A second root row of type
// float is passed over too and leaves the tree as it was.
INSTANTIATE_TEST_SUITE_P(
    Rows, BuildTest,
    ::testing::Values(
        BuildCase{"ChildBeforeParentIsPassedOver",
                  rows({kRoot, R"(root\a\x:{"type":"float"})", R"(root\a:{"type":"item"})", R"(root\a\y:{"type":"float"})"}),
                  {"root", "root\\a", "root\\a\\y"}},
        BuildCase{"RowsBeforeTheRootArePassedOver", rows({R"(root\a:{"type":"item"})", kRoot}), {"root"}},
        BuildCase{"UnknownTypeAndForeignRootArePassedOver",
                  rows({kRoot, R"(root\a:{"type":"Float"})", R"(root:{"type":"float"})", R"(root\b:{"type":"enum"})"}),
                  {"root", "root\\b"}},
        BuildCase{"EmptyRowEndsTheBuilding", rows({kRoot, R"(root\a:{"type":"item"})", "", R"(root\b:{"type":"item"})"}),
                  {"root", "root\\a"}},
        BuildCase{"NothingAfterTheColonEndsTheBuilding",
                  rows({kRoot, R"(root\a:{"type":"item"})", R"(root\b:)", R"(root\c:{"type":"item"})"}),
                  {"root", "root\\a"}},
        BuildCase{"RowWithoutColonEndsTheBuilding", rows({kRoot, "garbage", R"(root\c:{"type":"item"})"}), {"root"}},
        BuildCase{"MissingOrEmptyTypeEndsTheBuilding",
                  rows({kRoot, R"(root\a:{"type":"item"})", R"(root\b:{"desc":"x"})", R"(root\c:{"type":"item"})"}),
                  {"root", "root\\a"}},
        BuildCase{"EmptyTypeTextEndsTheBuilding", rows({kRoot, R"(root\b:{"type":""})", R"(root\c:{"type":"item"})"}),
                  {"root"}},
        BuildCase{"JsonAfterTheFirstColonMayHoldColons",
                  rows({kRoot, R"(root\a:{"type":"item","value":"a:b:c"})"}), {"root", "root\\a"}},
        BuildCase{"PathWithoutBackslashIsPassedOver", rows({kRoot, R"(other:{"type":"item"})"}), {"root"}},
        BuildCase{"EmptyInputBuildsNothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodesSystem, BadJsonRowIsLoggedAndSkipped) {
    CapturedLog log;
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\a:{"type":"item",)", R"(root\b:[1,2])",
                           R"(root\sys\wifi\password:{"type":"item","value":"hunter2)", R"(root\c:{"type":"item"})"}),
                     "id", clock);
    // Unlike a missing type, broken JSON or JSON that is no object costs only its own row: root\c
    // behind it is still built.
    EXPECT_EQ(builtPaths(tree), (std::vector<std::string>{"root", "root\\c"}));
    EXPECT_TRUE(log.contains(R"(NodesSystem: error in parsing jsonMap from message content: {"type":"item",)"));
    EXPECT_TRUE(log.contains("NodesSystem: error in parsing jsonMap from message content: [1,2]"));
    // A password's row keeps its value out of the log like every other row.
    EXPECT_TRUE(log.contains("NodesSystem: error in parsing jsonMap from message content: ***"));
    // Looks through each line, not just the masked one, so that no other message may give the
    // value away. The row lacks its closing quote, so the value cannot be picked out of parsed
    // JSON and the whole content is masked.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST(NodesSystem, HostileRowsAreRefusedWithoutHarm) {
    CapturedLog log;
    VirtualClock clock;
    // The brackets balance, so this is valid JSON and only its depth of 5,000 can get it refused.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    NodesSystem tree(rows({kRoot, R"(root\c:{"type":"ctrl","value":1})", R"(root\deep:{"type":"ctrl","value":)" + deep + "}",
                           "root\\bytes:{\"type\":\"item\",\"value\":\"\xff\xfe\"}",
                           R"(root\big:{"type":"item","value":")" + std::string(1'000'000, 'x') + R"("})"}),
                     "id", clock);
    // Size alone is no reason to refuse: the value of a million characters is kept, while the row
    // with bytes that are not UTF-8 is dropped.
    EXPECT_EQ(builtPaths(tree), (std::vector<std::string>{"root", "root\\c", "root\\big"}));
    EXPECT_EQ(log.lines().size(), 2u);  // the two refused rows

    auto* c = static_cast<NodeControl*>(tree.getNodeFromPath("root\\c"));
    tree.interpretMessage(R"(root\c:{"value":)" + deep + "}");
    EXPECT_EQ(c->value, Json(1));
}

TEST(NodesSystem, DeepChainsBuildAndStayProportionate) {
    // 1,500 nested folders, each with its own power switch.
    VirtualClock clock;
    std::string browse = kRoot, path = "root";
    for (int level = 0; level < 1500; ++level) {
        path += "\\f";
        browse += "\r\n" + path + R"(:{"type":"item"})";
        browse += "\r\n" + path + R"(\on_off:{"type":"enum","options":["ON","OFF"]})";
    }
    NodesSystem tree(browse, "id", clock);
    tree.compileEnablerNodesCache();
    ASSERT_NE(tree.getNodeFromPath(path + "\\on_off"), nullptr);
    // There are 1,500 switches in all, so the deepest one lists them all, itself included. Its
    // folder lists 1,499: the switch inside a folder does not count for the folder itself.
    EXPECT_EQ(tree.getEnablersOf(path + "\\on_off").size(), 1500u);
    EXPECT_EQ(tree.getEnablersOf(path).size(), 1499u);
}

TEST(NodesSystem, FirstDescriptionOfAPathWins) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\a:{"type":"float","value":1.0})", R"(root\a:{"type":"item","value":"x"})"}),
                     "id", clock);
    // The second row has another type, yet neither its class nor its value replaces the first; two
    // nodes remain, root and root\a.
    ASSERT_EQ(tree.allNodes.size(), 2u);
    auto* a = dynamic_cast<NodeFloat*>(tree.getNodeFromPath("root\\a"));
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->value, 1.0);
}

TEST(NodesSystem, ASecondRootRowStartsOver) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\a:{"type":"item"})", R"(root:{"type":"item","desc":"new"})"}), "id", clock);
    EXPECT_EQ(tree.root->desc, "new");
    EXPECT_EQ(tree.getNodeFromPath("root\\a"), nullptr);
    // The old root and its child stay in allNodes next to the new root, which makes 3, although
    // the lookup no longer finds root\a.
    EXPECT_EQ(tree.allNodes.size(), 3u);
}

TEST(NodesSystem, LookupIsExactAndCaseSensitive) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\sys:{"type":"item"})", R"(root\sys\_name:{"type":"item","value":"Amp"})"}),
                     "id", clock);
    auto* name = tree.getNodeFromPath("root\\sys\\_name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->name, "_name");
    EXPECT_EQ(name->parent, tree.getNodeFromPath("root\\sys"));
    EXPECT_EQ(tree.getNodeFromPath("root"), tree.root);
    for (const char* missing : {"root\\sys\\_name\\", "root\\", "Root\\sys\\_name", "root\\SYS\\_name", "sys\\_name",
                                "", "rootx", "root\\sys\\_nam"})
        EXPECT_EQ(tree.getNodeFromPath(missing), nullptr) << missing;
}

TEST(NodesSystem, ValueMessagesUpdateAddressedNodesOnly) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\a:{"type":"float"})", R"(root\b:{"type":"item"})",
                           R"(root\c:{"type":"item"})"}),
                     "id", clock);
    auto* a = static_cast<NodeFloat*>(tree.getNodeFromPath("root\\a"));
    auto* b = static_cast<NodeItem*>(tree.getNodeFromPath("root\\b"));
    auto* c = static_cast<NodeItem*>(tree.getNodeFromPath("root\\c"));
    int notified = 0;
    auto subscription = a->subscribe([&] { ++notified; });

    // More forgiving than the building: the row without a colon, the unknown path and the value
    // that is no object are stepped over, and root\b still gets B. Nothing after the colon ends
    // the message here too, so root\c never sees its value. An unknown key or a type key does not
    // hinder the value next to it.
    tree.interpretMessage(rows({R"(root\a:{"value":2.5,"bogus":1,"type":"item"})", "no colon here",
                                R"(root\zz:{"value":"x"})", R"(root\b:"not an object")", R"(root\b:{"value":"B"})",
                                R"(root\c:)", R"(root\c:{"value":"never"})"}));
    EXPECT_DOUBLE_EQ(a->value, 2.5);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(b->value, "B");
    EXPECT_EQ(c->value, "");  // the empty row ended the message

    tree.interpretMessage(R"(root\a:{"value":2.5})");
    EXPECT_EQ(notified, 1);  // same value: no notification
}

// The poll repeats every value again and again; what it skips must never
// hide a change, nor a notification a node's rules promise.
TEST(NodesSystem, PollAnswersSkipOnlyRowsThatWouldChangeNothing) {
    VirtualClock clock;
    // root\c starts as a list, because a change from another kind of value would be stored without
    // a notification and spoil the count.
    NodesSystem tree(rows({kRoot, R"(root\a:{"type":"float","value":1.0})", R"(root\l:{"type":"list","value":[]})",
                           R"(root\c:{"type":"ctrl","value":[0]})"}),
                     "id", clock);
    auto* a = static_cast<NodeFloat*>(tree.getNodeFromPath("root\\a"));
    std::map<std::string, int> notified;
    std::vector<Subscription> subscriptions;
    for (const char* path : {"root\\a", "root\\l", "root\\c"})
        subscriptions.push_back(tree.getNodeFromPath(path)->subscribe([&notified, path] { ++notified[path]; }));
    const auto poll = rows({R"(root\a:{"value":4.0})", R"(root\l:{"value":["x"]})", R"(root\c:{"value":[1,2]})"});

    tree.interpretPollAnswer(poll);
    tree.interpretPollAnswer(poll);
    EXPECT_DOUBLE_EQ(a->value, 4.0);
    EXPECT_EQ(notified["root\\a"], 1);
    // Lists and list-valued controls tell their listeners of every value.
    EXPECT_EQ(notified["root\\l"], 2);
    EXPECT_EQ(notified["root\\c"], 2);

    // Another answer (a write's) changes the node: the same poll row applies again.
    tree.interpretMessage(R"(root\a:{"value":5.0})");
    // Skipping by the text of the row alone would leave 5.0 in place. The values run 4.0, 5.0,
    // 4.0, so the count is 3.
    tree.interpretPollAnswer(poll);
    EXPECT_DOUBLE_EQ(a->value, 4.0);
    EXPECT_EQ(notified["root\\a"], 3);

    // A changed row is applied and remembered.
    tree.interpretPollAnswer(R"(root\a:{"value":6.0})");
    tree.interpretPollAnswer(R"(root\a:{"value":6.0})");
    EXPECT_DOUBLE_EQ(a->value, 6.0);
    EXPECT_EQ(notified["root\\a"], 4);
}

TEST(NodesSystem, NodeTickExpiresCandidatesAfterThreeSeconds) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\a:{"type":"float","max":10.0})"}), "id", clock);
    auto* a = static_cast<NodeFloat*>(tree.getNodeFromPath("root\\a"));
    clock.advance(100);  // set between two ticks
    // getActualValue returns the candidate while there is one, so the 7.0 that arrives next is
    // stored but shows only after the expiry.
    a->setCandidateValue(4.0);
    tree.interpretMessage(R"(root\a:{"value":7.0})");
    EXPECT_DOUBLE_EQ(a->getActualValue(), 4.0);  // incoming values do not clear a candidate

    // 100 + 3399 = 3499, one short of the tick at 3500, which then finds the candidate 3400 ms
    // old.
    clock.advance(3399);  // the tick at 3000 sees 2900 ms: kept
    EXPECT_TRUE(a->candidateValue.has_value());
    clock.advance(1);  // the tick at 3500 is the first after t + 2999
    EXPECT_FALSE(a->candidateValue.has_value());
    EXPECT_DOUBLE_EQ(a->getActualValue(), 7.0);
}

TEST(NodesSystem, TreeDestroyedByAListenerDuringTheTickStopsCleanly) {
    VirtualClock clock;
    auto tree = std::make_unique<NodesSystem>(
        rows({kRoot, R"(root\a:{"type":"item"})", R"(root\b:{"type":"item"})"}), "id", clock);
    auto* a = static_cast<NodeItem*>(tree->getNodeFromPath("root\\a"));
    a->setCandidateValue("x");
    // The candidate's expiry notifies this listener, which destroys the tree in the middle of its
    // own tick, with root\b still behind root\a. The tick must touch neither the tree nor its
    // nodes after that, and the subscription outlives its node.
    auto subscription = a->subscribe([&] { tree.reset(); });
    clock.advance(3500);
    EXPECT_EQ(tree, nullptr);
}

TEST(NodesSystem, EnablerCacheListsAncestorSwitchesNearestFirst) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\fx:{"type":"item"})", R"(root\fx\on_off:{"type":"enum","options":["ON","OFF"]})",
                           R"(root\fx\drive:{"type":"item"})",
                           R"(root\fx\drive\on_off:{"type":"enum","options":["ON","OFF"]})",
                           R"(root\fx\drive\gain:{"type":"float"})", R"(root\eq:{"type":"item"})",
                           R"(root\eq\on_off:{"type":"enum","options":["OFF","ON"]})",
                           R"(root\eq\low:{"type":"float"})"}),
                     "id", clock);
    tree.compileEnablerNodesCache();
    // A switch counts only with the options ON and OFF in that order. The list climbs from the
    // nearest folder outwards, so gain has drive's switch before that of fx.
    EXPECT_EQ(tree.getEnablersOf("root\\fx\\drive\\gain"),
              (std::vector<std::string>{"root\\fx\\drive\\on_off", "root\\fx\\on_off"}));
    EXPECT_EQ(tree.getEnablersOf("root\\fx\\drive"), (std::vector<std::string>{"root\\fx\\on_off"}));
    EXPECT_TRUE(tree.getEnablersOf("root\\eq\\low").empty());  // options in the wrong order
    EXPECT_TRUE(tree.getEnablersOf("root\\nothing").empty());
}

TEST(NodesSystem, ControllersAndMultiControlsAreFoundInBrowseOrder) {
    VirtualClock clock;
    // mc has what a multi control needs, lnk0 is complete, lnk1 lacks max, and broken has only its
    // own row. In lnk0 the value still holds two backslashes after JSON parsing, which targetText
    // reduces to one.
    NodesSystem tree(
        rows({kRoot, R"(root\gain:{"type":"float"})", R"(root\c1:{"type":"ctrl","ref":"root\\gain","value":[1,2]})",
              R"(root\c2:{"type":"ctrl","ref":"root\\other"})", R"(root\c3:{"type":"ctrl","ref":"root\\gain"})",
              R"(root\mc:{"type":"item","item_type":"module","value":"mctrl"})",
              R"(root\mc\src:{"type":"enum","options":["EXP","CC"],"value":"CC"})",
              R"(root\mc\lrn:{"type":"enum","options":["ON","OFF"],"value":"OFF"})",
              R"(root\mc\_st:{"type":"float"})", R"(root\mc\opt1_cc:{"type":"float","max":127.0})",
              R"(root\mc\lnk0:{"type":"item"})", R"(root\mc\lnk0\min:{"type":"float"})",
              R"(root\mc\lnk0\max:{"type":"float"})", R"(root\mc\lnk0\lnk:{"type":"item","value":"root\\\\gain"})",
              R"(root\mc\lnk1:{"type":"item"})", R"(root\mc\lnk1\min:{"type":"float"})",
              R"(root\mc\lnk1\lnk:{"type":"item"})",
              R"(root\broken:{"type":"item","item_type":"module","value":"mctrl"})"}),
        "id", clock);
    const auto controllers = tree.getControllersOf("root\\gain");
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(controllers[0]->name, "c1");
    EXPECT_EQ(controllers[1]->name, "c3");

    // The paths are collected from the module row alone, so broken is listed here although the
    // cache leaves it out.
    EXPECT_EQ(tree.multiControlPaths, (std::vector<std::string>{"root\\mc", "root\\broken"}));
    const auto multi = tree.getMultiControllersCache();
    ASSERT_EQ(multi.size(), 1u);  // the broken one lacks its children
    const auto& mc = multi[0];
    ASSERT_EQ(mc.links.size(), 1u);  // lnk1 has no max
    EXPECT_EQ(mc.links[0].targetText(), "root\\gain");
    EXPECT_EQ(mc.getNActiveLinks(), 1);
    EXPECT_FALSE(mc.hasFreeSlot());
    // One entry for each option of src, in the same order, with null where there is no matching
    // node: nothing for EXP, opt1_cc for CC.
    ASSERT_EQ(mc.addressSettings.size(), 2u);
    EXPECT_EQ(mc.addressSettings[0], nullptr);
    ASSERT_NE(mc.getLearnRange(), nullptr);
    EXPECT_EQ(mc.getLearnRange()->name, "opt1_cc");
    EXPECT_FALSE(mc.isLearning());
    mc.lrn->setCandidateValue("ON");
    EXPECT_TRUE(mc.isLearning());
    mc.src->setCandidateValue("EXP");
    // EXP has no range to learn, so learning is off although lrn still says ON.
    EXPECT_EQ(mc.getLearnRange(), nullptr);
    EXPECT_FALSE(mc.isLearning());
}

TEST(MultiControlNodeData, LearnNodeNeedsExactlyOnAndOff) {
    VirtualClock clock;
    NodesSystem tree(rows({kRoot, R"(root\mc:{"type":"item","item_type":"module","value":"mctrl"})",
                           R"(root\mc\src:{"type":"enum","options":["A"]})",
                           R"(root\mc\lrn:{"type":"enum","options":["ON","OFF","AUTO"]})",
                           R"(root\mc\_st:{"type":"float"})"}),
                     "id", clock);
    // ON and OFF are both there, but the third option AUTO is enough to disqualify lrn, and
    // without it the module is left out.
    EXPECT_TRUE(tree.getMultiControllersCache().empty());
    // The run of four becomes one, not two, and the single backslash stays.
    EXPECT_EQ(collapseDoubledBackslashes("a\\\\\\\\b\\c"), "a\\b\\c");
}

}  // namespace
}  // namespace ferlo
