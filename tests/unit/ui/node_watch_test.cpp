/*
 * Checks how interface elements follow the nodes of a device tree, using a scripted device and
 * virtual time. A test connects the device with browse(), then feeds it reports through apply(),
 * and looks at what the watching objects make of them. Watches count callbacks for chosen paths,
 * entries track visibility and a timed flash, and enablers decide whether a control accepts input.
 * Time moves only through the world's clock, so flash limits can be tested to the millisecond.
 */
#include "devices_world.h"
#include "tree/node_enum.h"
#include "tree/nodes_system.h"
#include "ui/rules/node_entry_rules.h"
#include "ui/rules/nodes_set_watch.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

using testing::DevicesWorld;
using testing::kAmp;
using testing::rows;
using testing::ScriptedDevice;

const std::string kBrowse = rows({
    R"(root:{"type":"item"})",
    R"(root\app:{"type":"item"})",
    R"(root\app\on_off:{"type":"enum","value":"OFF","options":["ON","OFF"]})",
    R"(root\app\mode:{"type":"enum","value":"A","options":["A","B"]})",
    R"(root\app\fx:{"type":"item","item_type":"hfolder"})",
    R"(root\app\fx\level:{"type":"float","value":0.5,"min":0.0,"max":1.0})",
});

class NodeWatchTest : public ::testing::Test {
protected:
    void browse() {
        world.tcp.addReachableDevice(kAmp, "FX50", "10.0.0.5:80", amp.end);
        world.connect(kAmp);
    }
    // Hands a report straight to the tree's interpreter, without the connection. The device must
    // be known already, so browse() comes first.
    void apply(const std::string& message) { world.set.getDevice(kAmp)->nodesSystem->interpretMessage(message); }

    // Must stay ahead of amp, whose initializer uses world.clock; members are initialised in the
    // order of declaration.
    DevicesWorld world;
    ScriptedDevice amp{world.clock, kBrowse};
};

TEST_F(NodeWatchTest, AWatchMadeBeforeTheTreeStartsWorkingWhenItArrives) {
    int calls = 0;
    NodesSetWatch watch(world.set, kAmp, {"root\\app\\fx\\level", "root\\app\\missing"}, [&] { ++calls; });
    EXPECT_EQ(watch.watchedNodeCount(), 0u);
    browse();
    // Building the tree may itself trigger the callback, so counting restarts here.
    calls = 0;
    EXPECT_EQ(watch.watchedNodeCount(), 1u);  // the missing path is skipped
    apply(R"(root\app\fx\level:{"value":0.7})");
    EXPECT_EQ(calls, 1);
    apply(R"(root\app\mode:{"value":"B"})");  // not watched
    EXPECT_EQ(calls, 1);
}

TEST_F(NodeWatchTest, AWatchWithoutDeviceNeverCalls) {
    browse();
    int calls = 0;
    // The path does exist on the connected device, so the silence comes from the watch having no
    // device.
    NodesSetWatch watch(world.set, "", {"root\\app\\fx\\level"}, [&] { ++calls; });
    apply(R"(root\app\fx\level:{"value":0.7})");
    EXPECT_EQ(calls, 0);
}

TEST_F(NodeWatchTest, AControlFlashesWhenItsFolderTurnsVisible) {
    browse();
    world.settle(1000);  // well after the build: no flash at creation
    int changes = 0;
    NodeEntryState entry(world.set, world.clock, kAmp, "root\\app\\fx\\level", [&] { ++changes; });
    EXPECT_TRUE(entry.shown());
    EXPECT_FALSE(entry.flashing());

    apply(R"(root\app\fx:{"style":"visible:false"})");
    // The folder's change reaches the control through its own node's style only
    // when the device reports it; here the control's own node is re-sent.
    apply(R"(root\app\fx\level:{"value":0.55})");
    // The control's own style never changed; it is hidden because its folder is.
    EXPECT_FALSE(entry.visible());
    EXPECT_FALSE(entry.shown());

    apply(R"(root\app\fx:{"style":"visible:true"})");
    apply(R"(root\app\fx\level:{"value":0.6})");
    EXPECT_TRUE(entry.flashing());
    // The flash still runs one millisecond before its full duration and is over exactly at it.
    world.clock.advance(NodeEntryState::kFlashDuration - 1);
    EXPECT_TRUE(entry.flashing());
    world.clock.advance(1);
    EXPECT_FALSE(entry.flashing());
    EXPECT_TRUE(entry.shown());
    EXPECT_GT(changes, 0);
}

TEST_F(NodeWatchTest, AControlMadeJustAfterItsStyleChangedFlashesAtOnce) {
    browse();
    world.settle(1000);
    apply(R"(root\app\fx\level:{"style":"visible:true"})");
    // A style change 600 ms old is still recent enough to flash on creation, unlike the settled
    // tree in the test before.
    world.clock.advance(600);
    NodeEntryState fresh(world.set, world.clock, kAmp, "root\\app\\fx\\level", {});
    EXPECT_TRUE(fresh.flashing());
    world.clock.advance(NodeEntryState::kFlashDuration);
    EXPECT_FALSE(fresh.flashing());
}

TEST_F(NodeWatchTest, OnlyAnOffOnOffEnablerGreysAControl) {
    browse();
    EXPECT_FALSE(enablersAllowInput(world.set, kAmp, {"root\\app\\on_off"}));
    EXPECT_TRUE(enablersAllowInput(world.set, kAmp, {"root\\app\\mode"}));  // not an on/off node
    EXPECT_TRUE(enablersAllowInput(world.set, kAmp, {}));
    // The pending choice counts before the device confirms it.
    auto* onOff = dynamic_cast<NodeEnum*>(world.set.getNodeFromPath(kAmp, "root\\app\\on_off"));
    ASSERT_NE(onOff, nullptr);
    onOff->setCandidateValue("ON");
    // Each enabler has to allow input: the on/off node now does through its pending ON, and mode
    // has no say.
    EXPECT_TRUE(enablersAllowInput(world.set, kAmp, {"root\\app\\on_off", "root\\app\\mode"}));
}

}  // namespace
}  // namespace ferlo
