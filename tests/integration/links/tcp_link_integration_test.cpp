// The whole core over the TCP/IP link: the built simulator listens on
// loopback, the link adds it by address, probes it, the device set connects,
// browses, polls and writes, and then the simulator dies under it.

#include "links/ioxsocket_communication_interface.h"
#include "links/ioxsocket_connection.h"
#include "links/qt_network_platform.h"
#include "platform/qt_clock.h"
#include "qt_test_support.h"
#include "session/application_core.h"
#include "session/credential_store.h"
#include "session/in_memory_link.h"
#include "session/password_store.h"
#include "test_support.h"
#include "tree/json.h"
#include "tree/node_float.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace ferlo {
namespace {

using testing::waitFor;

// The core with the TCP/IP link alone, started on a documents folder of the
// test's, as the application starts it. The link's platform has no service
// discovery: a test reaches only the simulators it starts, never what the
// machine's network announces.
struct NetworkWorld {
    explicit NetworkWorld(const std::filesystem::path& documents) : core(clock, documents.string(), credentials) {
        auto owned = std::make_unique<IoxSocketCommunicationInterface>(
            clock, makeQtNetworkPlatform(std::make_unique<NoServiceBrowser>()));
        link = owned.get();
        link->watchDeviceSet(core.connectionSet());
        link->rememberAddressesIn(core.storageEngine());
        std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
        interfaces.push_back(std::move(owned));
        core.start(std::move(interfaces));
    }

    InMemoryCredentialStore credentials;
    QtClock clock;
    ApplicationCore core;
    IoxSocketCommunicationInterface* link = nullptr;
};

// The built simulator on a loopback port of its choosing (or the one given).
class Simulator : public testing::DevsimProcess {
public:
    explicit Simulator(int port = 0)
        : DevsimProcess(FERLO_DEVSIM_PROGRAM, {"--tcp", "127.0.0.1:" + QString::number(port), "--fixture", "amp"}) {}
    int port() { return tcpPort(); }
};

TEST(TcpLink, AddByAddressConnectBrowsePollWriteLoseAndGetTheDeviceBack) {
    testing::TemporaryFolder documents("ferlo-tcp-link");
    NetworkWorld world(documents.path());
    ApplicationCore& core = world.core;
    IoxSocketCommunicationInterface* link = world.link;

    Simulator simulator;
    const int port = simulator.port();
    ASSERT_GT(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);

    // By address: identity read over a short-lived connection.
    std::optional<IoxSocketCommunicationInterface::AddResult> added;
    link->addDeviceByAddress(address, [&](const auto& result) { added = result; });
    ASSERT_TRUE(waitFor([&] { return added.has_value(); }, 12000));
    ASSERT_TRUE(added->ok) << added->error;
    const std::string id = "3C:71:BF:4A:2E:12";
    EXPECT_EQ(added->physicalID, id);
    EXPECT_EQ(added->name, "Ferlo FX50");

    // The next probe lists it.
    const auto listed = [&] { return core.scanDevices().hasDevice(id, *link); };
    ASSERT_TRUE(waitFor(listed, 8000));
    EXPECT_EQ(core.scanDevices().findDevice(id)->protocols.front().remoteId, address);

    // A user's request: it stands until the user withdraws it, across losses.
    ConnectionsSet& devices = core.connectionSet();
    core.connectionSupervisor().requestConnection(id);
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(id); }, 10000));
    EXPECT_TRUE(devices.isConnectedToInterface(id, link));

    // The poll keeps the moving meters current.
    auto* meter = dynamic_cast<NodeFloat*>(devices.getNodeFromPath(id, "root\\sys\\_meters\\_inL"));
    ASSERT_NE(meter, nullptr);
    const double first = meter->value;
    EXPECT_TRUE(waitFor([&] { return meter->value != first; }, 5000));

    nodeFloatTransmitData(devices, id, "root\\app\\volume", -3.25);
    auto* volume = dynamic_cast<NodeFloat*>(devices.getNodeFromPath(id, "root\\app\\volume"));
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(waitFor([&] { return volume->value == -3.25 && !volume->candidateValue; }, 5000));

    // The device dies: its socket closes the connection at once, and the
    // first probe after that withdraws it.
    simulator.kill();
    EXPECT_TRUE(waitFor([&] { return !devices.isConnected(id); }, 2000));
    EXPECT_TRUE(waitFor([&] { return !listed(); }, 8000));

    // The device comes back at its address: the next probe lists it again and
    // the supervisor, still holding the request, connects and browses it.
    Simulator again(port);
    ASSERT_EQ(again.port(), port);
    EXPECT_TRUE(waitFor(listed, 8000));
    EXPECT_TRUE(waitFor([&] { return devices.isBrowsed(id); }, 15000));
}

// A device added by address in an earlier run, its address now answered by
// another device of the family (a new DHCP lease). The one answering is listed
// under its own identifier and can be used; the one expected, a favourite the
// supervisor would connect at once, is not listed, and its stored tree and
// alias stay its own.
TEST(TcpLink, ARememberedAddressAnsweredByAnotherDeviceLeavesTheExpectedOneAlone) {
    testing::TemporaryFolder documents("ferlo-tcp-lease");
    Simulator simulator;
    const int port = simulator.port();
    ASSERT_GT(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string expected = "AA:BB:CC:DD:EE:01";
    const std::string answering = "3C:71:BF:4A:2E:12";
    const Json storedRecord = {{"physical_id", expected},
                               {"alias", "Kitchen"},
                               {"favourite", true},
                               {"browse_response", "root:{\"type\":\"item\"}"},
                               {"tcp_address", address}};
    const auto storeFile = documents.path() / "storage_engine.json";
    std::ofstream(storeFile) << Json::array({storedRecord}).dump();

    testing::CapturedLog log;
    NetworkWorld world(documents.path());
    ApplicationCore& core = world.core;
    IoxSocketCommunicationInterface* link = world.link;

    ASSERT_TRUE(waitFor([&] { return core.scanDevices().hasDevice(answering, *link); }, 10000));
    EXPECT_EQ(core.scanDevices().findDevice(answering)->name, "Ferlo FX50");
    EXPECT_FALSE(core.scanDevices().hasDevice(expected, *link));
    EXPECT_EQ(log.count("IoxSocketCommunicationInterface (" + address + "): ERROR - " + answering + " answers where " +
                        expected + " was expected; listed under its own identifier"),
              1u);

    ConnectionsSet& devices = core.connectionSet();
    core.connectionSupervisor().requestConnection(answering);
    ASSERT_TRUE(waitFor([&] { return devices.isBrowsed(answering); }, 10000));
    EXPECT_FALSE(devices.isConnected(expected));

    std::ifstream in(storeFile);
    const Json written = Json::parse(in, nullptr, false);
    ASSERT_TRUE(written.is_array());
    EXPECT_EQ(written[0], storedRecord);
    EXPECT_EQ(core.storageEngine().getAlias(answering), "Stage left");
}

// Ports that take the connection and then misbehave: one closes at once, one
// never says a word. Adding either by address is refused with a reason, in
// bounded time, and nothing is listed.
TEST(TcpLink, PortsThatCloseAtOnceOrNeverAnswerAreGivenUp) {
    testing::TemporaryFolder documents("ferlo-tcp-hostile");
    NetworkWorld world(documents.path());
    ApplicationCore& core = world.core;
    IoxSocketCommunicationInterface* link = world.link;
    testing::CapturedLog log;

    QTcpServer closer, silent;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&closer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = closer.nextPendingConnection()) peer->close();
    });
    std::vector<QTcpSocket*> held;  // accepted and kept open, never answered
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = silent.nextPendingConnection()) held.push_back(peer);
    });

    for (auto* server : {&closer, &silent}) {
        const auto address = "127.0.0.1:" + std::to_string(server->serverPort());
        std::optional<IoxSocketCommunicationInterface::AddResult> added;
        link->addDeviceByAddress(address, [&](const auto& result) { added = result; });
        ASSERT_TRUE(waitFor([&] { return added.has_value(); }, Connection::kAnswerTimeout + 5000)) << address;
        EXPECT_FALSE(added->ok) << address;
        EXPECT_FALSE(added->error.empty()) << address;
        EXPECT_TRUE(link->historyList.empty()) << address;
    }
    EXPECT_EQ(core.scanDevices().entries().size(), 0u);
}

// The socket connection alone against a plain server: long requests go out
// whole and in order, answers in pieces are put together, and a refused
// connect ends closed.
TEST(TcpLink, SocketConnectionCarriesRequestsAndAnswersAndClosesOnRefusal) {
    QtClock clock;
    InMemoryPasswordStore passwords;
    const ConnectionContext context{clock, passwords};
    // The exchange wants a supported interface behind its connection.
    InMemoryCommunicationInterface owner;
    testing::CapturedLog log;

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            received += peer->readAll();
            if (!received.endsWith('\0')) return;
            // The answer in two pieces, the second a moment later.
            peer->write("root\\sys\\_name:{\"value\":");
            peer->flush();
            QTimer::singleShot(50, peer, [&] { peer->write(QByteArray("\"Amp\"}\0", 8)); });
        });
    });

    int disconnects = 0;
    IoxSocketConnection connection(
        context, "127.0.0.1:" + std::to_string(server.serverPort()), [] { return nullptr; },
        [] { return std::string(); }, &owner, {}, [&] { ++disconnects; });
    bool connected = false;
    connection.connect([&] { connected = true; });
    ASSERT_TRUE(waitFor([&] { return connected; }, 5000));
    ASSERT_EQ(connection.connectionState, ConnectionCondition::connected);

    // Three chunks of the base class's packet size.
    const std::string request = "write root\\app\\text:{\"value\":\"" + std::string(2500, 'x') + "\"}";
    std::optional<std::string> answer;
    connection.writeAndWaitForResponse(request, {}, {}, [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, "root\\sys\\_name:{\"value\":\"Amp\"}");
    EXPECT_EQ(received.toStdString(), request + std::string(1, '\0'));

    bool closed = false;
    connection.closeConnection([&] { closed = true; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(connection.connectionState, ConnectionCondition::idle);
    EXPECT_EQ(disconnects, 1);
    ASSERT_TRUE(waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 5000));

    // Nobody listens on the port any more: refused, closed, logged.
    const auto port = server.serverPort();
    server.close();
    IoxSocketConnection refused(
        context, "127.0.0.1:" + std::to_string(port), [] { return nullptr; }, [] { return std::string(); }, &owner, {},
        [&] { ++disconnects; });
    bool done = false;
    refused.connect([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, IoxSocketConnection::kConnectTimeout + 2000));
    EXPECT_EQ(refused.connectionState, ConnectionCondition::idle);
    EXPECT_EQ(disconnects, 2);
    EXPECT_FALSE(log.startingWith("IoxSocketConnection - connect: error in socket connection. ").empty());
}

}  // namespace
}  // namespace ferlo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
