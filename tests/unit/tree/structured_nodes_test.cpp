/*
 * Exercises the nodes whose value has structure: packed number arrays, lists, parameter lists that
 * draw their choices from a list, and controls holding free JSON. The fixture builds one tree, and
 * tests reach its nodes through a typed lookup. Write routines get the directory, an identifier
 * and a path, and the command text they produce is read from the recording queue; a stored
 * callback is called by hand to play the device's answer. Because the queue can replace a waiting
 * command, two writes to one path may leave a single entry.
 */
#include "recording_directory.h"

#include "base/text.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::RecordingDirectory;
using testing::rows;

const char* kId = "AA:BB:CC:DD:EE:02";

// The array's bytes as the characters of a JSON string.
std::string packed(const ByteList& bytes) {
    // A byte such as 251 becomes the character U+00FB, two bytes in UTF-8; utf8ToLatin1 turns it
    // back into one byte.
    std::string text;
    for (auto b : bytes) appendUtf8(text, b);
    return jsonDump(Json(text));
}

class StructuredNodes : public ::testing::Test {
protected:
    void SetUp() override {
        // Row order matters: early stands before the irs list it refers to and ir after it, which
        // decides whether each is notified of the list's changes.
        devices.addDevice(
            kId, rows({
                     R"(root:{"type":"item"})",
                     R"(root\sys:{"type":"item"})",
                     R"(root\sys\temp_unit:{"type":"enum","options":["C","F"],"value":"F"})",
                     R"(root\early:{"type":"plist","ref":"root\\irs"})",
                     R"(root\irs:{"type":"list","item_type":"wav","value":["Room","","Hall"],"group":-1})",
                     R"(root\ir:{"type":"plist","ref":"root\\irs","value":"Room"})",
                     R"(root\wrong:{"type":"plist","ref":"root\\sys\\temp_unit"})",
                     R"(root\curve:{"type":"array","enc":"b2d1"})",
                     R"(root\ints:{"type":"array","enc":"b2d0"})",
                     R"(root\raw:{"type":"array","enc":"bytes","value":"abc"})",
                     R"(root\upper:{"type":"array","enc":"B2D1","value":"\u00fb\u0080"})",
                     R"(root\temps:{"type":"array","enc":"b2d1","unit":"C"})",
                     R"(root\midi:{"type":"ctrl","value":0})",
                 }));
    }
    template <typename T>
    T& node(const std::string& path) {
        // The cast result is dereferenced directly, so the path must exist and hold a T.
        return *dynamic_cast<T*>(devices.getNodeFromPath(kId, path));
    }
    RecordingDirectory devices;
};

TEST_F(StructuredNodes, PackedNumbersRoundTrip) {
    auto& curve = node<NodeArray>("root\\curve");
    // Tenths are packed as 13 bits of magnitude plus a sign, low seven bits first, with the top
    // bit set in both bytes. 12.3 becomes 123, giving 128 + 123 = 251 and then 128; -0.5 becomes
    // 5, giving 133, and the sign bit 0x40 makes the second byte 192.
    EXPECT_EQ(curve.encode({12.3, -0.5}), (ByteList{251, 128, 133, 192}));
    // 819.1 is 8191 tenths, the largest magnitude that 13 bits hold.
    curve.value = curve.encode({12.3, -0.5, 0, 819.1, -819.1});
    const auto numbers = curve.getFloatData();
    ASSERT_EQ(numbers.size(), 5u);
    const double expected[] = {12.3, -0.5, 0, 819.1, -819.1};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(numbers[i], expected[i], 1e-9) << i;

    auto& ints = node<NodeArray>("root\\ints");
    // 8192 is 2 to the 13th, so its only set bit is cut off and zero is left.
    EXPECT_EQ(ints.encode({8192}), (ByteList{128, 128}));  // only 13 bits travel
    EXPECT_EQ(ints.encode({8191, -1}), (ByteList{255, 191, 129, 192}));
    EXPECT_EQ(ints.encode({1e300, -1e300, NAN}).size(), 6u);  // absurd input stays in range
}

TEST_F(StructuredNodes, TenthsAreNotLostToBinaryFractions) {
    // 2.3 * 10 is 22.999999999999996 in binary; a plain truncation would send 2.2.
    auto& curve = node<NodeArray>("root\\curve");
    for (double x : {2.3, 0.7, 4.35, 1.1, 64.9}) {
        curve.value = curve.encode({x});
        // The small 1e-6 lifts 22.999999999999996 over 23 and so keeps 2.3, while 4.35 gives 43.5
        // and is cut to 4.3.
        EXPECT_NEAR(curve.getFloatData()[0], std::trunc(x * 10 + 1e-6) / 10, 1e-9) << x;
    }
}

TEST_F(StructuredNodes, LengthAndEncodingRules) {
    auto& curve = node<NodeArray>("root\\curve");
    curve.value = {251, 128, 133, 192, 200};
    EXPECT_EQ(curve.getLength(), 2u);  // the odd byte is ignored
    auto& raw = node<NodeArray>("root\\raw");
    // The encoding "bytes" has no packed number size, so the length is 0 though the value was
    // given three characters.
    EXPECT_EQ(raw.getDataSize(), 0);
    EXPECT_EQ(raw.getLength(), 0u);
    EXPECT_TRUE(raw.getFloatData().empty());
    auto& upper = node<NodeArray>("root\\upper");
    EXPECT_EQ(upper.getLength(), 1u);
    EXPECT_EQ(upper.getFloatData(), (std::vector<double>{0.0}));  // a length, but no decoding
}

TEST_F(StructuredNodes, TemperatureArraysFollowTheUnitForDisplayOnly) {
    auto& temps = node<NodeArray>("root\\temps");
    temps.value = temps.encode({100.0, 0.0});
    EXPECT_TRUE(temps.isTemperatureArray());
    // The literal is split because F is a hex digit and would otherwise be read as part of the
    // \xB0 escape.
    EXPECT_EQ(temps.getUnit(), "\xC2\xB0" "F");
    const auto shown = temps.getFloatData();
    EXPECT_NEAR(shown[0], 212.0, 1e-9);
    EXPECT_NEAR(shown[1], 32.0, 1e-9);
    // Passing false skips the conversion and gives the stored Celsius number.
    EXPECT_NEAR(temps.getFloatData(false)[0], 100.0, 1e-9);
}

TEST_F(StructuredNodes, ArrayWriteSendsRawBytesAndReportsTheOutcome) {
    std::vector<bool> outcomes;
    nodeArrayTransmitData(devices, kId, "root\\curve", {12.3, -0.5}, [&](bool ok) { outcomes.push_back(ok); });
    // An array that cannot be packed is still sent, with an empty value, and its callback still
    // reports the outcome.
    nodeArrayTransmitData(devices, kId, "root\\raw", {1, 2}, [&](bool ok) { outcomes.push_back(ok); });
    ASSERT_EQ(devices.queue.size(), 2u);
    EXPECT_EQ(devices.queue[0].text, "write root\\curve:{\"value\":" + packed({251, 128, 133, 192}) + "}");
    EXPECT_EQ(utf8ToLatin1(devices.queue[0].text), "write root\\curve:{\"value\":\"\xfb\x80\x85\xc0\"}");
    EXPECT_FALSE(devices.queue[0].forceAsciiCheck);
    EXPECT_EQ(devices.queue[1].text, R"(write root\raw:{"value":""})");
    devices.queue[0].onComplete("ok");
    devices.queue[1].onFail("");
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
}

TEST_F(StructuredNodes, ListLabels) {
    auto& irs = node<NodeList>("root\\irs");
    struct Case {
        long long group, index;
        const char* label;
    };
    // With group 1 the labels run in threes: index 4 gives 4 / 3 = 1 with remainder 1, so 2 and B.
    // Groups 0 and -1 give the plain index plus one.
    const Case cases[] = {{-1, 4, "5"}, {1, 4, "2B"}, {1, 0, "1A"}, {3, 2, "1C"}, {1, 3, "2A"},
                          {0, 0, "1"},  {1, -1, ""},  {1, 4, "2B"}};
    irs.value.resize(5);
    for (const auto& c : cases) {
        irs.group = c.group;
        EXPECT_EQ(irs.elmNumberToGrpString(c.index), c.label) << c.group << "/" << c.index;
    }
    // Index 6 lies beyond the five elements, so there is no label.
    EXPECT_EQ(irs.elmNumberToGrpString(6), "");
}

TEST_F(StructuredNodes, ParameterListChoicesComeFromItsList) {
    auto& ir = node<NodeParList>("root\\ir");
    EXPECT_EQ(ir.getAllOptions(), (std::vector<std::string>{"Room", "", "Hall"}));
    EXPECT_EQ(ir.getAllNonEmptyOptions(), (std::vector<std::string>{"Room", "Hall"}));
    EXPECT_EQ(ir.getNElements(), 3u);
    EXPECT_EQ(ir.getNValidElements(), 2u);

    nodeParListTransmitData(devices, kId, "root\\ir", "Hall");
    nodeParListTransmitData(devices, kId, "root\\ir", "Cave");  // not an element: the pending choice stays
    EXPECT_EQ(devices.texts(), (std::vector<std::string>{R"(write root\ir:{"value":"Hall"})"}));

    // This node refers to an enum, not a list, so it has no choices, and C is refused without a
    // notification or a candidate.
    auto& wrong = node<NodeParList>("root\\wrong");
    EXPECT_TRUE(wrong.getAllOptions().empty());
    int notified = 0;
    auto s = wrong.subscribe([&] { ++notified; });
    wrong.setCandidateValue("C");
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(wrong.candidateValue.has_value());
}

TEST_F(StructuredNodes, ParameterListFollowsItsListOnlyWhenTheListCameFirst) {
    int irNotified = 0, earlyNotified = 0;
    auto s1 = node<NodeParList>("root\\ir").subscribe([&] { ++irNotified; });
    auto s2 = node<NodeParList>("root\\early").subscribe([&] { ++earlyNotified; });
    devices.getNodeFromPath(kId, "root\\irs")->interpretMessage(R"({"value":["A","B"]})");
    EXPECT_EQ(irNotified, 1);
    EXPECT_EQ(earlyNotified, 0);
    // The choices are looked up when asked for, so early shows the new elements although it was
    // not notified.
    EXPECT_EQ(node<NodeParList>("root\\early").getAllOptions(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(StructuredNodes, ControlWritesCompactJson) {
    struct Case {
        Json value;
        const char* written;
    };
    const Case cases[] = {
        {Json::array({1, 2.5, 3}), R"(write root\midi:{"value":[1,2.5,3]})"},
        {Json(42), R"(write root\midi:{"value":42})"},
        {Json{{"pc", 3}, {"path", "root\\a"}}, R"(write root\midi:{"value":{"pc":3,"path":"root\\a"}})"},
        {Json("two words"), R"(write root\midi:{"value":"two words"})"},
    };
    for (const auto& c : cases) {
        devices.queue.clear();
        nodeControlTransmitData(devices, kId, "root\\midi", c.value);
        EXPECT_EQ(devices.texts(), std::vector<std::string>{c.written});
        // The written JSON value is readable at once, before any answer from the device.
        EXPECT_EQ(node<NodeControl>("root\\midi").getActualValue(), c.value);
    }
}

TEST_F(StructuredNodes, StructuredWritesToWrongNodesAreLogged) {
    CapturedLog log;
    nodeArrayTransmitData(devices, kId, "root\\none", {1}, nullptr);
    nodeArrayTransmitData(devices, kId, "root\\irs", {1}, nullptr);
    nodeParListTransmitData(devices, kId, "root\\none", "x");
    nodeParListTransmitData(devices, kId, "root\\irs", "x");
    nodeControlTransmitData(devices, kId, "root\\none", 1);
    nodeControlTransmitData(devices, kId, "root\\ir", 1);
    // A refused write queues nothing; the log line names the class actually found at the path.
    EXPECT_TRUE(devices.queue.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "nodeArrayTransmitData. can't find a node to write.",
                               "nodeArrayTransmitData. node is of a wrong runtimeType: NodeList",
                               "nodeParListTxData. can't find a node to write.",
                               "nodeParListTxData. node is of a wrong runtimeType: NodeList",
                               "nodeControlTxData. can't find a node to write.",
                               "nodeControlTxData. node is of a wrong runtimeType: NodeParList",
                           }));
}

}  // namespace
}  // namespace ferlo
