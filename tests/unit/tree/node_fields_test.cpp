/*
 * Pins how the node types read the keys of their JSON descriptions, and which later messages make
 * them tell their subscribers. OneNode builds a tree of two rows and hands out the node under test
 * as its own class. A test then sends more JSON through interpretMessage and compares the fields
 * and a counter raised by the callback. The subscription stays in a local variable while its
 * notifications are counted.
 */
#include "recording_directory.h"

#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::rows;

// Builds "root" plus one node at root\n from `description`.
class OneNode {
public:
    explicit OneNode(const std::string& description)
        : tree_(rows({R"(root:{"type":"item"})", "root\\n:" + description}), "id", clock_) {}
    template <typename T>
    T& as() {
        auto* node = dynamic_cast<T*>(tree_.getNodeFromPath("root\\n"));
        EXPECT_NE(node, nullptr);
        return *node;
    }
    NodesSystem& tree() { return tree_; }

private:
    // Declared before tree_, which is built with it and so is destroyed first. Starting at 50,000
    // leaves room for a style time that lies 10,000 in the past.
    VirtualClock clock_{50'000};
    NodesSystem tree_;
};

// Rows with nothing but a type show what each class falls back to. The same key may differ by
// class: max is 1.0 and dec 2 for a float, but 0.0 and 0 for an array.
TEST(NodeFields, DefaultsOfEveryType) {
    OneNode floatNode(R"({"type":"float"})");
    auto& f = floatNode.as<NodeFloat>();
    EXPECT_EQ(std::make_tuple(f.value, f.def, f.min, f.max, f.unit, f.shape, f.inv, f.dec),
              std::make_tuple(0.0, 0.0, 0.0, 1.0, std::string(), 0.5, false, 2LL));
    OneNode listNode(R"({"type":"list"})");
    auto& l = listNode.as<NodeList>();
    EXPECT_EQ(std::make_tuple(l.size, l.chunk, l.group, l.gzip, l.move), std::make_tuple(0LL, 0LL, -1LL, false, false));
    OneNode arrayNode(R"({"type":"array"})");
    auto& a = arrayNode.as<NodeArray>();
    EXPECT_EQ(std::make_tuple(a.dec, a.min, a.max, a.value.size()), std::make_tuple(0LL, 0.0, 0.0, std::size_t{0}));
    OneNode controlNode(R"({"type":"ctrl"})");
    EXPECT_TRUE(controlNode.as<NodeControl>().value.is_null());
    OneNode actionNode(R"({"type":"action"})");
    EXPECT_FALSE(actionNode.as<NodeAction>().locked);
}

TEST(NodeFields, CommonKeysDescStyleAndLink) {
    // An empty desc counts as none: both give the last part of the path, n.
    OneNode unnamed(R"({"type":"item","desc":""})");
    EXPECT_EQ(unnamed.as<NodeItem>().desc, "n");
    OneNode plain(R"({"type":"item"})");
    auto& item = plain.as<NodeItem>();
    EXPECT_EQ(item.desc, "n");
    EXPECT_EQ(item.styleChangedAt, 50'000 - 10'000);  // created "long ago"
    EXPECT_EQ(item.physicalID, "id");

    OneNode described(R"({"type":"item","desc":"Gain","style":"mode:mini","link":true})");
    auto& d = described.as<NodeItem>();
    EXPECT_EQ(std::make_tuple(d.desc, d.style, d.link), std::make_tuple(std::string("Gain"), std::string("mode:mini"), true));
    int notified = 0;
    auto subscription = d.subscribe([&] { ++notified; });
    d.interpretMessage(R"({"style":"mode:mini"})");
    EXPECT_EQ(notified, 0);
    // Keys are judged one by one: the style is applied and notified although link and desc carry
    // the wrong type.
    d.interpretMessage(R"({"style":"visible:false","link":1,"desc":7})");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(d.styleChangedAt, 50'000);
    EXPECT_TRUE(d.link);       // 1 is not a boolean
    EXPECT_EQ(d.desc, "Gain");  // 7 is not a text
}

TEST(NodeFields, RealsMustBeWrittenAsReals) {
    // A wrong kind of number leaves the default standing, so value 1 and min -5 both give 0.0,
    // while max 10.0 is taken. inv goes the other way: the real 1.0 is ignored, the integer 3
    // below sets it.
    OneNode node(R"({"type":"float","value":1,"min":-5,"max":10.0,"shape":0.25,"def":2e0,"dec":"3","inv":1.0})");
    auto& f = node.as<NodeFloat>();
    EXPECT_DOUBLE_EQ(f.value, 0.0);  // an integer literal is not a real
    EXPECT_DOUBLE_EQ(f.min, 0.0);
    EXPECT_DOUBLE_EQ(f.max, 10.0);
    EXPECT_DOUBLE_EQ(f.shape, 0.25);
    EXPECT_DOUBLE_EQ(f.def, 2.0);  // an exponent makes a real
    EXPECT_EQ(f.dec, 2);
    EXPECT_FALSE(f.inv);
    f.interpretMessage(R"({"value":1.0,"inv":3})");
    EXPECT_DOUBLE_EQ(f.value, 1.0);
    EXPECT_TRUE(f.inv);
}

TEST(NodeFields, EnumDefaultAndOptions) {
    OneNode node(R"({"type":"enum","value":"B","def":null,"options":["A","B",3,1.5,true]})");
    auto& e = node.as<NodeEnum>();
    EXPECT_EQ(e.def, "B");  // a default that is not a text takes the current value
    EXPECT_EQ(e.options, (std::vector<std::string>{"A", "B", "3", "1.5", "true"}));
    // Options that are not a list leave the old five; a list replaces them as a whole.
    e.interpretMessage(R"({"options":"A"})");
    EXPECT_EQ(e.options.size(), 5u);
    e.interpretMessage(R"({"options":["X"]})");
    EXPECT_EQ(e.options, (std::vector<std::string>{"X"}));
}

TEST(NodeFields, ListAndArrayValuesNotifyOnEveryValueKey) {
    OneNode listNode(R"({"type":"list","value":["a",2],"size":8,"chunk":512,"group":1,"gzip":true,"move":true})");
    auto& list = listNode.as<NodeList>();
    EXPECT_EQ(list.value, (std::vector<std::string>{"a", "2"}));
    EXPECT_EQ(std::make_tuple(list.size, list.chunk, list.group, list.gzip, list.move),
              std::make_tuple(8LL, 512LL, 1LL, true, true));
    int listNotified = 0;
    auto s1 = list.subscribe([&] { ++listNotified; });
    // Equal to the stored list, in which 2 has become "2", yet it notifies. The plain text after
    // it is no list and notifies nobody, which leaves the count at 1.
    list.interpretMessage(R"({"value":["a","2"]})");
    list.interpretMessage(R"({"value":"a"})");
    EXPECT_EQ(listNotified, 1);

    // Each code point of the text gives one byte: U+00FB becomes 0xFB, not the two bytes of its
    // UTF-8 form.
    OneNode arrayNode(R"({"type":"array","enc":"b2d1","value":"\u00fb\u0080"})");
    auto& array = arrayNode.as<NodeArray>();
    EXPECT_EQ(array.value, (ByteList{0xFB, 0x80}));
    int arrayNotified = 0;
    auto s2 = array.subscribe([&] { ++arrayNotified; });
    array.interpretMessage(R"({"value":"\u00fb\u0080"})");
    EXPECT_EQ(arrayNotified, 1);
}

TEST(NodeFields, ControlValueNotifiesOnlyForARealChangeOfTheSameKind) {
    struct Step {
        const char* message;
        bool notifies;
        Json expected;
    };
    OneNode node(R"({"type":"ctrl","value":5,"ref":"root\\x","src":"midipc"})");
    auto& c = node.as<NodeControl>();
    EXPECT_EQ(c.ref, "root\\x");
    EXPECT_EQ(c.src, "midipc");
    const Step steps[] = {
        {R"({"value":5})", false, 5},
        {R"({"value":6})", true, 6},
        {R"({"value":-6})", true, -6},          // negative integers are still integers
        {R"({"value":6.5})", false, 6.5},       // another kind: replaced silently
        {R"({"value":6.5})", false, 6.5},
        {R"({"value":[1,2]})", false, Json::array({1, 2})},
        {R"({"value":[1,2]})", true, Json::array({1, 2})},  // lists always count as changed
        {R"({"value":{"a":1}})", false, Json{{"a", 1}}},
        {R"({"value":{"a":1}})", true, Json{{"a", 1}}},
    };
    // All steps act on one node, so each starts from the value the step before left. After -6 the
    // real 6.5 is stored silently; the first [1,2] is silent too, as it replaces a real, and the
    // second notifies though it is equal.
    for (const auto& step : steps) {
        int notified = 0;
        auto s = c.subscribe([&] { ++notified; });
        c.interpretMessage(step.message);
        EXPECT_EQ(notified, step.notifies ? 1 : 0) << step.message;
        EXPECT_EQ(c.value, step.expected) << step.message;
    }
}

TEST(NodeFields, ValueNotificationsOfScalarTypes) {
    struct Case {
        const char* description;
        const char* sameValue;
        const char* newValue;
    };
    const Case cases[] = {
        {R"({"type":"item","value":"a"})", R"({"value":"a"})", R"({"value":"b"})"},
        {R"({"type":"enum","value":"a"})", R"({"value":"a"})", R"({"value":"b"})"},
        {R"({"type":"action","value":"idle"})", R"({"value":"idle"})", R"({"value":"busy"})"},
        {R"({"type":"plist","value":"a"})", R"({"value":"a"})", R"({"value":"b"})"},
        {R"({"type":"float","value":1.0})", R"({"value":1.0})", R"({"value":1.5})"},
    };
    for (const auto& c : cases) {
        OneNode node(c.description);
        // Held as a plain Node, so one loop covers all five classes. The counter runs on through
        // both messages: 0 after the equal value, 1 after the new one.
        Node* n = node.tree().getNodeFromPath("root\\n");
        ASSERT_NE(n, nullptr) << c.description;
        int notified = 0;
        auto s = n->subscribe([&] { ++notified; });
        n->interpretMessage(c.sameValue);
        EXPECT_EQ(notified, 0) << c.description;
        n->interpretMessage(c.newValue);
        EXPECT_EQ(notified, 1) << c.description;
    }
}

TEST(NodeFields, ColorTextConversions) {
    // Six hex digits in either case give an opaque colour. The way back drops alpha and keeps
    // leading zeros: A2 05 4F with alpha 0x10 gives a2054f.
    EXPECT_EQ(Node::returnColorFromString("A2574F"), (Color{0xA2, 0x57, 0x4F, 0xFF}));
    EXPECT_EQ(Node::returnColorFromString("a2574f"), (Color{0xA2, 0x57, 0x4F, 0xFF}));
    for (const char* bad : {"A2574", "A2574F0", "G2574F", "#A2574", ""})
        EXPECT_FALSE(Node::returnColorFromString(bad).has_value()) << bad;
    EXPECT_EQ(Node::returnStringFromColor(Color{0xA2, 0x05, 0x4F, 0x10}), "a2054f");
}

TEST(NodeFields, IsAncestorOf) {
    OneNode node(R"({"type":"item"})");
    auto* root = node.tree().root;
    auto* n = node.tree().getNodeFromPath("root\\n");
    // A node is not its own ancestor unless the second argument says so; for null the answer is
    // false even then.
    EXPECT_TRUE(root->isAncestorOf(n));
    EXPECT_FALSE(n->isAncestorOf(root));
    EXPECT_FALSE(n->isAncestorOf(n));
    EXPECT_TRUE(n->isAncestorOf(n, true));
    EXPECT_FALSE(n->isAncestorOf(nullptr, true));
}

}  // namespace
}  // namespace ferlo
