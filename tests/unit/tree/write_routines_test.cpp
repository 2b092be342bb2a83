// What every write routine queues, across the node types: a burst of writes to
// one node leaves one write, and never touches the writes of another node.

#include "recording_directory.h"

#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_par_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace ferlo {
namespace {

using testing::CapturedLog;
using testing::RecordingDirectory;

const char* kId = "AA:BB:CC:DD:EE:03";

// Each type three times: a node, a sibling whose name begins with the node's
// name, and a child of the node.
std::vector<std::string> threeOf(const std::string& name, const std::string& fields) {
    // For root\f this gives root\f, root\f2 and root\f\c. The bare text "write root\f" begins the
    // writes of all three, so a replacement prefix that stopped before the colon would match the
    // sibling and the child too.
    std::vector<std::string> out;
    for (const auto& path : {name, name + "2", name + "\\c"}) out.push_back(path + ":" + fields);
    return out;
}

class WriteRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> lines{R"(root:{"type":"item"})",
                                       R"(root\list:{"type":"list","value":["A","B"]})"};
        // These are raw strings, so the path before the colon has single backslashes, while the
        // plist's ref keeps two: it is JSON text, and root\\list there reads as root\list.
        for (const auto& group : {
                 threeOf(R"(root\f)", R"({"type":"float","min":0.0,"max":10.0})"),
                 threeOf(R"(root\e)", R"({"type":"enum","options":["X1","X2"],"value":"X1"})"),
                 threeOf(R"(root\i)", R"({"type":"item","value":""})"),
                 threeOf(R"(root\a)", R"({"type":"action","value":"idle"})"),
                 threeOf(R"(root\r)", R"({"type":"array","enc":"b2d0"})"),
                 threeOf(R"(root\p)", R"({"type":"plist","ref":"root\\list","value":"A"})"),
                 threeOf(R"(root\c)", R"({"type":"ctrl","value":0})"),
             })
            lines.insert(lines.end(), group.begin(), group.end());
        std::string browse;
        for (const auto& line : lines) browse += line + "\r\n";
        devices.addDevice(kId, browse);
    }
    RecordingDirectory devices;
};

// The sibling and the child are written first, so their entries already wait in the queue when the
// node's own two writes arrive. A prefix that is too wide would remove them; one that never
// matches would leave four entries instead of three.
TEST_F(WriteRoutines, ABurstReplacesOnlyTheQueuedWriteOfTheSameNode) {
    using Write = std::function<void(DeviceDirectory&, const std::string& path, int which)>;
    // The number given to write picks one of two different values. The action ignores it, having
    // no value to send, so both of its writes carry the same text.
    struct Case {
        const char* path;
        Write write;
    };
    const Case cases[] = {
        {R"(root\f)", [](auto& d, auto& p, int k) { nodeFloatTransmitData(d, kId, p, k); }},
        {R"(root\e)", [](auto& d, auto& p, int k) { nodeEnumTransmitData(d, kId, p, "X" + std::to_string(k)); }},
        {R"(root\i)", [](auto& d, auto& p, int k) { nodeItemTransmitData(d, kId, p, "text " + std::to_string(k)); }},
        {R"(root\a)", [](auto& d, auto& p, int) { nodeActionTrigger(d, kId, p); }},
        {R"(root\r)", [](auto& d, auto& p, int k) { nodeArrayTransmitData(d, kId, p, {double(k)}, nullptr); }},
        {R"(root\p)", [](auto& d, auto& p, int k) { nodeParListTransmitData(d, kId, p, k == 1 ? "A" : "B"); }},
        {R"(root\c)", [](auto& d, auto& p, int k) { nodeControlTransmitData(d, kId, p, Json{k, 0.5}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path, sibling = path + "2", child = path + "\\c";
        devices.queue.clear();
        c.write(devices, sibling, 1);
        c.write(devices, child, 1);
        const auto others = devices.texts();
        c.write(devices, path, 1);
        c.write(devices, path, 2);
        const auto last = devices.texts().back();
        // Both neighbours must keep their text and their place, with a single entry for the node
        // behind them. Since last was read from this same queue, this alone does not show which of
        // the two values survived.
        EXPECT_EQ(devices.texts(), (std::vector<std::string>{others[0], others[1], last}));
        EXPECT_EQ(last.rfind("write " + path + ":", 0), 0u) << last;
        // Value 2 written into an empty queue gives the text to compare with. Had the first write
        // been kept above, last would hold value 1 and differ.
        devices.queue.clear();
        c.write(devices, path, 2);
        EXPECT_EQ(devices.texts().front(), last);  // the second value, not the first
        EXPECT_EQ(devices.queue.front().replaceIfStartsWith, "write " + path + ":");
    }
}

// NaN compares false with both limits of a range, so the float's 0 to 10 range cannot be relied on
// to stop it. The array and control cases hide the bad number behind a good one, so looking at the
// first element is not enough.
TEST_F(WriteRoutines, ValuesThatAreNotFiniteNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Starts empty so that the later comparison with false also proves the callback ran; a
    // callback that was never called would leave it without a value.
    std::optional<bool> arrayDone;
    struct Case {
        std::function<void()> write;
        const char* logged;
    };
    // The logged names are not all the function names: float and control log a TxData form, while
    // the array logs its full name.
    const Case cases[] = {
        {[&] { nodeFloatTransmitData(devices, kId, R"(root\f)", nan); }, "nodeFloatTxData"},
        {[&] { nodeFloatTransmitData(devices, kId, R"(root\f)", inf); }, "nodeFloatTxData"},
        {[&] { nodeFloatTransmitData(devices, kId, R"(root\f)", -inf); }, "nodeFloatTxData"},
        {[&] { nodeArrayTransmitData(devices, kId, R"(root\r)", {1.0, nan}, [&](bool ok) { arrayDone = ok; }); },
         "nodeArrayTransmitData"},
        {[&] { nodeControlTransmitData(devices, kId, R"(root\c)", Json{1, Json{{"x", inf}}}); }, "nodeControlTxData"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so exactly one line is expected each time. The queue is not
        // cleared between cases, so it must stay empty through the whole table.
        CapturedLog log;
        c.write();
        EXPECT_TRUE(devices.queue.empty()) << c.logged;
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string(c.logged) +
                                                        ". refused a value that is not a finite number."});
    }
    EXPECT_EQ(arrayDone, false);
    // A refused value must not stay behind as the node's candidate either. The casts rely on SetUp
    // having built these paths with the matching types.
    EXPECT_FALSE(dynamic_cast<NodeFloat*>(devices.getNodeFromPath(kId, R"(root\f)"))->candidateValue);
    EXPECT_FALSE(dynamic_cast<NodeArray*>(devices.getNodeFromPath(kId, R"(root\r)"))->candidateValue);
    EXPECT_FALSE(dynamic_cast<NodeControl*>(devices.getNodeFromPath(kId, R"(root\c)"))->candidateValue);
}

}  // namespace
}  // namespace ferlo
