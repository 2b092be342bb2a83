// A protected device keeps one challenge for all its clients: the window and a
// command-line client polling it both make the other's tokens stale. Each
// client then waits after a refused token, longer each time, instead of
// refusing the other in a loop; and a refusal of a password the device took
// before is told apart from a wrong one.

#include "base/virtual_clock.h"
#include "devsim/device_simulator.h"
#include "session/connection.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "test_support.h"
#include "tree/nodes_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ferlo {
namespace {

constexpr char kPhysicalID[] = "AA:BB:CC:DD:EE:FF";

const std::string kBrowse = testing::rows({
    R"(root:{"type":"item"})",
    R"(root\sys:{"type":"item"})",
    R"(root\sys\_name:{"type":"item","value":"Roaster"})",
    R"(root\sys\_id:{"type":"item","value":"AA:BB:CC:DD:EE:FF"})",
    R"(root\sys\alias:{"type":"item","value":""})",
});

// The one device, and the tokens it refused.
struct ProtectedDevice {
    explicit ProtectedDevice(Clock& clock)
        : simulator(DeviceSimulator::fromBrowseResponse(kBrowse, clock, options())),
          endpoint(std::make_shared<FunctionDeviceEndpoint>([this](const std::string& request) {
              auto answer = simulator->handle(request);
              if (request.rfind("token ", 0) == 0 && answer.find(" N\r\n") == 16 + 6) ++refusedTokens;
              return answer;
          })) {}
    static SimulatorOptions options() {
        SimulatorOptions o;
        o.password = "secret";
        o.challengeSeed = 7;
        return o;
    }
    std::unique_ptr<DeviceSimulator> simulator;
    std::shared_ptr<FunctionDeviceEndpoint> endpoint;
    int refusedTokens = 0;
};

// One client of the device: its own link, tree, password store and 20 ms task.
struct Client {
    Client(Clock& clock, ProtectedDevice& device, const std::string& id, Millis taskPhase)
        : end(clock, device.endpoint),
          tree(std::make_unique<NodesSystem>(kBrowse, kPhysicalID, clock)),
          link(
              ConnectionContext{clock, passwords}, end, id, [this] { return tree.get(); },
              [] { return std::string(kPhysicalID); }, &interface) {
        passwords.setPassword(kPhysicalID, "secret");
        link.connect({});
        link.browsed = true;
        clock.callLater(taskPhase,
                        [this, &clock] { task = clock.startPeriodic(20, [this] { link.connectionTask(); }); });
    }
    int requestsSent() const { return static_cast<int>(end.requests().size()); }

    InMemoryPasswordStore passwords;
    InMemoryCommunicationInterface interface;
    InMemoryDeviceEnd end;
    std::unique_ptr<NodesSystem> tree;
    InMemoryLink link;
    std::unique_ptr<Timer> task;
};

TEST(RefusedSessionTest, TwoClientsOfOneDeviceWaitInsteadOfRefusingEachOtherInALoop) {
    VirtualClock clock;
    ProtectedDevice device(clock);
    Client window(clock, device, "window", 0);
    Client tool(clock, device, "tool", 7);
    clock.advance(60'000);

    // Polling every 40 ms, each would refuse the other's every token: some
    // three thousand a minute. Waits of 1, 2, 4 ... 30 s leave a few dozen.
    EXPECT_LT(device.refusedTokens, 60);
    EXPECT_GT(device.refusedTokens, 0);
    // Between the quarrels one of them has the session and works.
    EXPECT_GT(window.requestsSent() + tool.requestsSent(), 500);
    EXPECT_TRUE(window.link.isSecure || tool.link.isSecure);
    // Each lost a session it held with the right password: the device refused
    // the session, the password is not wrong.
    for (const Client* client : {&window, &tool})
        if (!client->link.isSecure) {
            EXPECT_TRUE(client->link.sessionRefused()) << client->link.connectionId;
            EXPECT_TRUE(client->link.refusedSessionRetryAt()) << client->link.connectionId;
        }
}

TEST(RefusedSessionTest, ALostSessionWaitsWhileAWrongPasswordIsToldAndANewOneTriedAtOnce) {
    testing::CapturedLog log;
    VirtualClock clock;
    ProtectedDevice device(clock);
    Client window(clock, device, "window", 0);
    clock.advance(200);
    ASSERT_TRUE(window.link.isSecure);
    EXPECT_FALSE(window.link.sessionRefused());

    // Another client's request takes the challenge: the next token is refused.
    device.simulator->handle("read root\\sys\\_name");
    clock.advance(60);
    ASSERT_FALSE(window.link.isSecure);
    EXPECT_TRUE(window.link.sessionRefused());
    const auto retryAt = window.link.refusedSessionRetryAt();
    ASSERT_TRUE(retryAt);
    EXPECT_GE(*retryAt - clock.now(), Connection::kRefusedSessionFirstWait / 2 - 60);
    EXPECT_LE(*retryAt - clock.now(), Connection::kRefusedSessionFirstWait);
    EXPECT_EQ(log.startingWith("Connection (window): the device refused the session token; trying again in ").size(),
              1u);
    // Nothing goes during the wait; after it, the session is back.
    const int sent = window.requestsSent();
    clock.advance(*retryAt - clock.now() - 1);
    EXPECT_EQ(window.requestsSent(), sent);
    clock.advance(100);
    EXPECT_TRUE(window.link.isSecure);
    EXPECT_FALSE(window.link.sessionRefused());

    // A wrong password: refused, and not a session the device took before.
    window.passwords.setPassword(kPhysicalID, "wrong");
    clock.advance(200);
    EXPECT_FALSE(window.link.isSecure);
    EXPECT_FALSE(window.link.sessionRefused());
    ASSERT_TRUE(window.link.refusedSessionRetryAt());
    // The right one typed during the wait is tried at once.
    window.passwords.setPassword(kPhysicalID, "secret");
    clock.advance(100);
    EXPECT_TRUE(window.link.isSecure);
}

}  // namespace
}  // namespace ferlo
