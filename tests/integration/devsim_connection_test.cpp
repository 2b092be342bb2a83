// The application's connection against the simulated device over the
// in-memory link: the real framing, token session and poll on one side, the
// real device behaviour on the other, in virtual time.

#include "base/debug_log.h"
#include "base/text.h"
#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "session/connection.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace ferlo {
namespace {

constexpr char kPhysicalID[] = "3C:71:BF:4A:2E:12";
constexpr char kOutputLevel[] = "root\\settings\\io\\out_lvl";
constexpr char kAlias[] = "root\\sys\\alias";

class DevsimConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDebugPrintSink([](std::string_view) {});
    }
    void TearDown() override {
        task.reset();
        link.reset();
        resetDebugPrintSink();
    }

    void start(SimulatorOptions options = {}) {
        simulator = DeviceSimulator::fromFile(std::string(FERLO_DEVSIM_FIXTURES_DIR) + "/amp.browse", clock, options);
        ASSERT_TRUE(simulator);
        device = std::make_unique<InMemoryDeviceEnd>(clock, simulator);
        link = std::make_unique<InMemoryLink>(
            ConnectionContext{clock, passwords}, *device, "mem-1", [this] { return tree.get(); },
            [] { return std::string(kPhysicalID); }, &communicationInterface);
        link->connect({});
        clock.runDue();
        ASSERT_EQ(link->connectionState, ConnectionCondition::connected);
    }

    std::string exchange(const std::string& text) {
        std::optional<std::string> answer;
        link->writeAndWaitForResponse(text, {}, {}, [&](const std::string& a) { answer = a; });
        for (int i = 0; i < 500 && !answer; ++i) clock.advance(20);
        return answer.value_or("(no answer)");
    }

    // What the device set does when a link comes up: probe, browse, build the
    // tree, then let the 20 ms task send and poll.
    void probeAndBrowse() {
        ASSERT_TRUE(startsWith(exchange("read root\\sys\\_name"), "root"));
        const std::string browse = exchange("browse root");
        ASSERT_TRUE(startsWith(browse, "root:{"));
        tree = std::make_unique<NodesSystem>(browse, kPhysicalID, clock);
        link->browsed = true;
        task = clock.startPeriodic(20, [this] { link->connectionTask(); });
    }
    // Stops the poll and lets the exchange in flight end, so both sides hold still.
    void settle() {
        task.reset();
        clock.advance(200);
    }

    template <typename T>
    T* appNode(const std::string& path) const {
        return dynamic_cast<T*>(tree->getNodeFromPath(path));
    }
    template <typename T>
    T* deviceNode(const std::string& path) const {
        return dynamic_cast<T*>(simulator->node(path));
    }

    VirtualClock clock;
    InMemoryPasswordStore passwords;
    InMemoryCommunicationInterface communicationInterface;
    std::shared_ptr<DeviceSimulator> simulator;
    std::unique_ptr<InMemoryDeviceEnd> device;
    std::unique_ptr<NodesSystem> tree;
    std::unique_ptr<InMemoryLink> link;
    std::unique_ptr<Timer> task;
};

TEST_F(DevsimConnectionTest, BrowsePollAndWriteKeepBothSidesInStep) {
    start();
    probeAndBrowse();
    EXPECT_TRUE(link->isSecure);
    const char* meter = "root\\sys\\_meters\\_inL";
    const double browsed = appNode<NodeFloat>(meter)->value;

    clock.advance(1000);
    link->transmitMessage(std::string("write ") + kOutputLevel + ":{\"value\":3.500000}");
    clock.advance(1000);
    settle();

    EXPECT_GT(device->requests().size(), 10u);
    EXPECT_EQ(appNode<NodeFloat>(meter)->value, deviceNode<NodeFloat>(meter)->value);
    EXPECT_NE(appNode<NodeFloat>(meter)->value, browsed);
    EXPECT_EQ(deviceNode<NodeFloat>(kOutputLevel)->value, 3.5);
    EXPECT_EQ(appNode<NodeFloat>(kOutputLevel)->value, 3.5);
}

TEST_F(DevsimConnectionTest, ProtectedDeviceIsControlledOnlyWithItsPassword) {
    SimulatorOptions options;
    options.password = "pw";
    start(options);
    probeAndBrowse();  // no password stored yet: what the password prompt covers
    clock.advance(200);
    EXPECT_FALSE(link->isSecure);
    EXPECT_EQ(link->tokenChallenge.size(), 16u);

    const auto writeAlias = [&](const std::string& alias) {
        link->transmitMessage(std::string("write ") + kAlias + ":{\"value\":\"" + alias + "\"}");
        clock.advance(200);
    };
    writeAlias("Intruder");
    passwords.setPassword(kPhysicalID, "wrong");
    writeAlias("Intruder");
    EXPECT_FALSE(link->isSecure);
    EXPECT_EQ(deviceNode<NodeItem>(kAlias)->value, "Stage left");

    // The prompt stores the right password: the next poll carries its token.
    passwords.setPassword(kPhysicalID, "pw");
    clock.advance(200);
    EXPECT_TRUE(link->isSecure);
    writeAlias("Owner");
    EXPECT_EQ(deviceNode<NodeItem>(kAlias)->value, "Owner");

    // A new password: the session falls back to not secure until it is stored.
    link->transmitMessage(R"(write root\sys\pwd:{"value":"pw2"})", true, {}, {}, "write root\\sys\\pwd");
    clock.advance(200);
    EXPECT_FALSE(link->isSecure);
    passwords.setPassword(kPhysicalID, "pw2");
    clock.advance(200);
    EXPECT_TRUE(link->isSecure);
    settle();
    EXPECT_EQ(appNode<NodeItem>(kAlias)->value, "Owner");
    EXPECT_EQ(appNode<NodeItem>("root\\sys\\pwd")->value, "");
}

}  // namespace
}  // namespace ferlo
