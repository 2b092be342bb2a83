/*
 * Exercises float, enum, text and action nodes: how a write is bounded and worded, how a value is
 * shown, and how typed text becomes a write. The fixture supplies one tree; a test calls a
 * transmit routine or stringToValue, then checks the recorded queue and the node's candidate
 * value. The queue replaces a waiting command for the same path, so repeated writes leave one
 * entry. Action unlocking runs on the directory's virtual clock. The last tests work without the
 * fixture and cover temperature units, a shaping curve, duration text and a selector outside a
 * tree.
 */
#include "recording_directory.h"

#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::RecordingDirectory;
using testing::rows;

const char* kId = "AA:BB:CC:DD:EE:01";

class ValueNodes : public ::testing::Test {
protected:
    void SetUp() override {
        devices.addDevice(kId, rows({
                                   R"(root:{"type":"item"})",
                                   R"(root\gain:{"type":"float","min":0.0,"max":10.0,"value":5.0,"dec":1,"unit":"dB"})",
                                   R"(root\mode:{"type":"enum","options":["A","B"],"value":"A"})",
                                   R"(root\name:{"type":"item","value":"x"})",
                                   R"(root\go:{"type":"action","value":"idle"})",
                                   R"(root\t1:{"type":"float","unit":"mm:ss","max":6000.0})",
                                   R"(root\t2:{"type":"float","unit":"hh:mm:ss","max":90000.0})",
                               }));
    }
    template <typename T>
    T& node(const std::string& path) {
        return *dynamic_cast<T*>(devices.getNodeFromPath(kId, path));
    }
    RecordingDirectory devices;
};

TEST_F(ValueNodes, FloatWriteIsClampedAndWrittenWithSixDecimals) {
    nodeFloatTransmitData(devices, kId, "root\\gain", 12.5);
    // 12.5 is above the maximum of 10.0, so the bounded number becomes the candidate as well as
    // the written text.
    EXPECT_DOUBLE_EQ(*node<NodeFloat>("root\\gain").candidateValue, 10.0);
    ASSERT_EQ(devices.queue.size(), 1u);
    EXPECT_EQ(devices.queue[0].text, R"(write root\gain:{"value":10.000000})");
    // The prefix ends with the colon, so it matches only writes to this very path, not one whose
    // name merely begins with gain.
    EXPECT_EQ(devices.queue[0].replaceIfStartsWith, std::optional<std::string>("write root\\gain:"));
    EXPECT_TRUE(devices.queue[0].forceAsciiCheck);

    nodeFloatTransmitData(devices, kId, "root\\gain", 0.5);
    nodeFloatTransmitData(devices, kId, "root\\gain", -3.0);
    // Three writes, one entry: each took the place of the one before, and -3.0 was raised to the
    // minimum 0.0.
    EXPECT_EQ(devices.texts(), (std::vector<std::string>{R"(write root\gain:{"value":0.000000})"}));
}

TEST_F(ValueNodes, EnumAndItemWrites) {
    nodeEnumTransmitData(devices, kId, "root\\mode", "B");
    nodeEnumTransmitData(devices, kId, "root\\mode", "Z");  // not an option: the pending candidate goes again
    nodeItemTransmitData(devices, kId, "root\\name", "Clean");
    EXPECT_EQ(devices.texts(), (std::vector<std::string>{R"(write root\mode:{"value":"B"})",
                                                         R"(write root\name:{"value":"Clean"})"}));
    // The candidate B is reported in place of the A that the device gave.
    EXPECT_EQ(node<NodeEnum>("root\\mode").getActualValue(), "B");
}

TEST_F(ValueNodes, TextWritesStayOneWellFormedCommand) {
    // Texts typed by the user or named by the device may hold quotes, backslashes
    // or line breaks; they must not break the JSON or start a second command line.
    nodeItemTransmitData(devices, kId, "root\\name", "a\"b\\c\r\nwrite root\\gain:{}");
    ASSERT_EQ(devices.queue.size(), 1u);
    EXPECT_EQ(devices.queue[0].text, R"(write root\name:{"value":"a\"b\\c\r\nwrite root\\gain:{}"})");
    EXPECT_EQ(devices.queue[0].text.find('\n'), std::string::npos);
}

TEST_F(ValueNodes, WritesToMissingOrMistypedNodesAreLoggedAndDropped) {
    CapturedLog log;
    nodeFloatTransmitData(devices, kId, "root\\nothing", 1.0);
    nodeFloatTransmitData(devices, kId, "root\\mode", 1.0);
    nodeEnumTransmitData(devices, kId, "root\\gain", "A");
    nodeItemTransmitData(devices, "unknown device", "root\\name", "x");
    nodeActionTrigger(devices, kId, "root\\name");
    nodeActionTrigger(devices, kId, "root\\none");
    EXPECT_TRUE(devices.queue.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "nodeFloatTxData. can't find a node to write.",
                               "nodeFloatTxData. node is of a wrong runtimeType: NodeEnum",
                               "nodeEnumTxData. node is of a wrong runtimeType: NodeFloat",
                               "nodeItemTxData. can't find a node to write.",
                               "nodeActionTrigger. node is of a wrong runtimeType: NodeItem",
                               "nodeActionTrigger. can't find the node.",
                           }));
    // The refused float write left no candidate behind on the enum node.
    EXPECT_FALSE(node<NodeEnum>("root\\mode").candidateValue.has_value());
}

TEST_F(ValueNodes, ActionLocksUntil333MsAfterItsExchange) {
    CapturedLog log;
    auto& go = node<NodeAction>("root\\go");
    EXPECT_TRUE(go.isIdle());
    nodeActionTrigger(devices, kId, "root\\go");
    ASSERT_EQ(devices.queue.size(), 1u);
    // The run write and a read of the same node go out as one message, so a single exchange covers
    // both.
    EXPECT_EQ(devices.queue[0].text, "write root\\go:{\"value\":\"run\"}\r\nread root\\go");
    EXPECT_TRUE(go.locked);
    EXPECT_FALSE(go.isIdle());

    nodeActionTrigger(devices, kId, "root\\go");  // still locked: warned, sent anyway
    EXPECT_TRUE(log.contains("nodeActionTrigger. trying to trigger an already locked node. Will proceed anyway."));
    EXPECT_EQ(devices.queue.size(), 1u);  // replaced the queued one

    // A failed exchange also starts the 333 ms wait, so a failure still releases the lock. After
    // 332 ms it holds, and one more millisecond ends it.
    devices.queue[0].onFail("");
    devices.virtualClock().advance(332);
    EXPECT_TRUE(go.locked);
    devices.virtualClock().advance(1);
    EXPECT_FALSE(go.locked);
}

TEST_F(ValueNodes, FloatDisplayText) {
    auto& gain = node<NodeFloat>("root\\gain");
    EXPECT_EQ(gain.toValueString(), "5.0dB");
    // False leaves the unit out. 2.25 is exact in binary and lies midway between 2.2 and 2.3, so
    // it goes to the even digit.
    EXPECT_EQ(gain.toValueString(2.25, false), "2.2");  // printf rounding of the binary value
    gain.dec = 0;
    EXPECT_EQ(gain.toValueString(7.6), "8dB");
    gain.dec = 1'000'000'000;  // an absurd precision stays bounded
    EXPECT_LT(gain.toValueString().size(), 64u);
}

TEST_F(ValueNodes, TimersShowAndParse) {
    struct Case {
        const char* path;
        double value;
        const char* shown;
    };
    // 125 is 2 * 60 + 5, and 3725 is 3600 + 2 * 60 + 5. Zero and below show as dashes, minutes may
    // pass 99 when the unit has no hours, and 59.9 is cut to 59, not rounded.
    const Case shown[] = {{"root\\t1", 125, "02:05"}, {"root\\t1", 0, "--"},      {"root\\t1", -5, "--"},
                          {"root\\t1", 6000, "100:00"}, {"root\\t2", 3725, "1:02:05"}, {"root\\t2", 59.9, "0:00:59"}};
    for (const auto& c : shown) {
        auto& t = node<NodeFloat>(c.path);
        t.value = c.value;
        EXPECT_EQ(t.toValueString(), c.shown) << c.value;
    }
    // The hour part exists only with hours in the unit, and a plain unit such as dB has no minute
    // part.
    EXPECT_EQ(node<NodeFloat>("root\\t1").nodeTimerGetHH(), std::nullopt);
    EXPECT_EQ(node<NodeFloat>("root\\gain").nodeTimerGetMM(), std::nullopt);

    struct Typed {
        const char* path;
        const char* text;
        const char* written;  // nullptr: refused
    };
    // The number of parts must fit the unit, and a part after the first must stay below 60, so
    // 2:65 and 1:60:05 are refused. The first part may be larger: 200:00 is 12000 seconds, which
    // is then bounded to 6000.
    const Typed typed[] = {
        {"root\\t1", "2:05", R"(write root\t1:{"value":125.000000})"},
        {"root\\t1", "2:65", nullptr},
        {"root\\t1", "2:5:1", nullptr},
        {"root\\t1", "a:05", nullptr},
        {"root\\t1", "200:00", R"(write root\t1:{"value":6000.000000})"},  // clamped to max
        {"root\\t2", "1:02:05", R"(write root\t2:{"value":3725.000000})"},
        {"root\\t2", "1:60:05", nullptr},
        {"root\\t2", "02:05", nullptr},
    };
    for (const auto& t : typed) {
        devices.queue.clear();
        const bool accepted = node<NodeFloat>(t.path).stringToValue(devices, t.text);
        EXPECT_EQ(accepted, t.written != nullptr) << t.text;
        // A refusal must leave the queue empty, so a candidate from an earlier case is not sent
        // again.
        EXPECT_EQ(devices.texts(), t.written ? std::vector<std::string>{t.written} : std::vector<std::string>{})
            << t.text;
    }
}

TEST_F(ValueNodes, TypedNumbersAcceptTheirUnitAndAreBounded) {
    struct Typed {
        const char* text;
        const char* written;
    };
    // The unit may be left out, set off by a blank or written in another case, but a foreign one
    // such as % is refused. nan and inf are refused although number parsers such as strtod accept
    // them.
    const Typed typed[] = {
        {"7.5dB", R"(write root\gain:{"value":7.500000})"}, {"7.5 DB", R"(write root\gain:{"value":7.500000})"},
        {"3", R"(write root\gain:{"value":3.000000})"},      {"99", R"(write root\gain:{"value":10.000000})"},
        {"-4", R"(write root\gain:{"value":0.000000})"},      {"abc", nullptr},
        {"", nullptr},                                      {"nan", nullptr},
        {"inf", nullptr},                                   {"7.5 %", nullptr},
    };
    for (const auto& t : typed) {
        devices.queue.clear();
        EXPECT_EQ(node<NodeFloat>("root\\gain").stringToValue(devices, t.text), t.written != nullptr) << t.text;
        EXPECT_EQ(devices.texts(), t.written ? std::vector<std::string>{t.written} : std::vector<std::string>{})
            << t.text;
    }
}

TEST(Temperature, FloatsFollowTheDeviceTemperatureUnit) {
    RecordingDirectory devices;
    devices.addDevice(kId, rows({R"(root:{"type":"item"})", R"(root\sys:{"type":"item"})",
                                 R"(root\sys\temp_unit:{"type":"enum","options":["C","F"],"value":"F"})",
                                 R"(root\bean:{"type":"float","unit":"C","dec":1,"min":0.0,"max":300.0,"value":100.0})"}));
    devices.addDevice("plain", rows({R"(root:{"type":"item"})",
                                     R"(root\bean:{"type":"float","unit":"C","dec":1,"value":100.0,"max":300.0})"}));
    auto& bean = *dynamic_cast<NodeFloat*>(devices.getNodeFromPath(kId, "root\\bean"));
    EXPECT_TRUE(bean.isNodeTemp());
    EXPECT_EQ(bean.getUnit(), "\xC2\xB0" "F");
    EXPECT_EQ(bean.toValueString(), "212.0\xC2\xB0" "F");
    EXPECT_EQ(bean.toValueString(std::nullopt, false), "212.0");
    // Typed text is read in the shown unit: (212 - 32) * 5 / 9 = 100, the Celsius number that is
    // written. The second call replaces the first, so one text remains.
    EXPECT_TRUE(bean.stringToValue(devices, "212\xC2\xB0" "f"));
    EXPECT_TRUE(bean.stringToValue(devices, "212"));
    EXPECT_EQ(devices.texts(), (std::vector<std::string>{R"(write root\bean:{"value":100.000000})"}));
    EXPECT_EQ(getTemperatureUnit(devices, kId), "F");

    auto* unitNode = getTemperatureUnitNode(devices, kId);
    // The pending unit choice changes the display at once; the stored 100 Celsius is now shown as
    // it is.
    unitNode->setCandidateValue("C");
    EXPECT_EQ(bean.toValueString(), "100.0\xC2\xB0" "C");

    auto& plain = *dynamic_cast<NodeFloat*>(devices.getNodeFromPath("plain", "root\\bean"));
    EXPECT_FALSE(plain.isNodeTemp());  // no temperature-unit node: an ordinary unit
    EXPECT_EQ(plain.toValueString(), "100.0C");
    EXPECT_EQ(getTemperatureUnit(devices, "plain"), "C");
    EXPECT_TRUE(unitIsFahrenheit("\xC2\xB0" "f"));
    EXPECT_FALSE(unitIsFahrenheit("C"));
}

TEST(ShapeFunction, CurveTable) {
    struct Case {
        bool inverted;
        double x, shape, expected;
    };
    // In the first case 9 to the power 0.5 is 3, giving 2 / 8. Shapes 0, 1 and 0.495 leave x as it
    // is. Inverting mirrors x before the curve, so x = 0.5 still gives 0.25 and not 0.75. An x
    // outside 0 to 1 is bounded, and NAN gives 0.
    const Case cases[] = {
        {false, 0.5, 0.25, 0.25},  // c = 9: (3 - 1) / (9 - 1)
        {false, 0.5, 0.5, 0.5},   {false, 0.5, 0.0, 0.5},  {false, 0.5, 1.0, 0.5},  {false, 0.3, 0.495, 0.3},
        {true, 0.2, 0.5, 0.8},    {true, 0.5, 0.25, 0.25}, {false, -1, 0.25, 0.0},  {false, 2, 0.25, 1.0},
        {false, 0.0, 0.8, 0.0},   {false, 1.0, 0.8, 1.0},  {false, NAN, 0.8, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(shapeFunction(c.inverted, c.x, c.shape), c.expected, 1e-12)
            << c.inverted << " " << c.x << " " << c.shape;
    EXPECT_GT(shapeFunction(false, 0.5, 0.8), 0.5);  // shape above 0.5 favours the high end
}

TEST(SecondsToHHMMSS, Durations) {
    EXPECT_EQ(secondsToHHMMSS(3725), "1:02:05");
    // Hours appear only when needed, so this has just minutes and seconds, with the fraction cut
    // off.
    EXPECT_EQ(secondsToHHMMSS(125.9), "02:05");
    EXPECT_EQ(secondsToHHMMSS(0), "00:00");
    EXPECT_EQ(secondsToHHMMSS(1e300), secondsToHHMMSS(1e16));  // bounded, no overflow
}

TEST(NodeEnumFromData, FreeStandingSelector) {
    // Declared before the selector that is given it, so the clock is destroyed last.
    VirtualClock clock;
    auto selector = NodeEnum::fromData({"Light", "Dark"}, "Dark", "Light", "id", clock);
    EXPECT_EQ(selector->name, "builderSelector");
    EXPECT_EQ(selector->parent, nullptr);
    // Without a parent the path is just the name.
    EXPECT_EQ(selector->getPath(), "builderSelector");
    selector->setCandidateValue("Light");
    EXPECT_EQ(selector->getActualValue(), "Light");
}

}  // namespace
}  // namespace ferlo
