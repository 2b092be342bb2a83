// Run by dnssd_round_trip.sh inside its own network namespace, next to a
// private Avahi daemon and announcing simulators: the application's core
// with the Avahi browser must list every announced device with its name and
// physical identifier, at a discovered IPv4 address, then connect to each and
// browse its tree.
//
// Arguments: PHYSICAL_ID=NAME for every device expected. Exit code 0 when all
// checks hold, 1 otherwise; bounded to about 30 seconds of real time.

#include "links/avahi_service_browser.h"
#include "links/ioxsocket_communication_interface.h"
#include "links/qt_network_platform.h"
#include "platform/qt_clock.h"
#include "session/application_core.h"
#include "session/connections_set.h"
#include "session/credential_store.h"
#include "session/scan_devices_list.h"
#include "tree/node_item.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace ferlo;

namespace {

struct Expected {
    std::string physicalID;
    std::string name;
};

int failures = 0;

void check(bool condition, const std::string& what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!condition) ++failures;
}

// Runs the event loop until `condition` holds or the deadline passed.
bool waitFor(const std::function<bool()>& condition, const QDeadlineTimer& deadline) {
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Expected> expected;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "usage: dnssd_discovery_test PHYSICAL_ID=NAME...\n");
            return 2;
        }
        expected.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
    }
    const QDeadlineTimer deadline(30000);

    QTemporaryDir documents;
    InMemoryCredentialStore credentials;
    QtClock clock;
    ApplicationCore core(clock, documents.path().toStdString(), credentials);

    auto browser = ferlo::AvahiServiceBrowser::create();
    check(browser != nullptr, "the Avahi client reaches the daemon");
    if (!browser) return 1;
    auto owned = std::make_unique<IoxSocketCommunicationInterface>(clock, makeQtNetworkPlatform(std::move(browser)));
    auto* link = owned.get();
    link->watchDeviceSet(core.connectionSet());
    std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
    interfaces.push_back(std::move(owned));
    core.start(std::move(interfaces));

    // Listed: announced, resolved, remembered and then probed.
    for (const auto& device : expected) {
        const bool listed = waitFor([&] { return core.scanDevices().hasDevice(device.physicalID, *link); }, deadline);
        check(listed, device.physicalID + " is listed");
        if (!listed) continue;
        const auto* entry = core.scanDevices().findDevice(device.physicalID);
        check(entry->name == device.name,
              device.physicalID + " is listed as \"" + device.name + "\" (got \"" + entry->name + "\")");
        const std::string address = entry->protocols.front().remoteId;
        check(address.rfind("10.77.0.", 0) == 0, device.physicalID + " is reached at its announced address " + address);
    }

    // Connected and browsed over the discovered address.
    ConnectionsSet& devices = core.connectionSet();
    for (const auto& device : expected) {
        if (!core.scanDevices().hasDevice(device.physicalID, *link)) continue;
        devices.addConnection(device.physicalID);
        const bool browsed = waitFor([&] { return devices.isBrowsed(device.physicalID); }, deadline);
        check(browsed, device.physicalID + " is connected and browsed");
        if (!browsed) continue;
        check(devices.isConnectedToInterface(device.physicalID, link), device.physicalID + " is connected over TCP/IP");
        const auto* name =
            dynamic_cast<const NodeItem*>(devices.getNodeFromPath(device.physicalID, "root\\sys\\_name"));
        check(name != nullptr && name->value == device.name, device.physicalID + " has its tree");
    }
    return failures == 0 ? 0 : 1;
}
