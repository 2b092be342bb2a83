/*
 * Serves two uses of the network link: reaching one device by its address for a session, and
 * listing what service discovery finds as JSON lines. In the first, the core takes ownership of
 * the link while the setup keeps a bare pointer to add the device and then probe it. The second
 * runs without a core: one World holds the link, the scan list and the timer, and once the link
 * calls back from setting up its scan engine, the first timer tick prints the results and
 * finishes.
 */
#include "cli/tcp_link_setup.h"

#include "cli/cli_io.h"
#include "links/device_identifier.h"
#include "links/ioxsocket_communication_interface.h"
#include "links/qt_network_platform.h"
#include "session/application_core.h"
#include "session/scan_devices_list.h"
#include "tree/json.h"

#include <algorithm>
#include <ostream>

namespace ferlo {

namespace {

// The callback handed to the link captures this, so the setup has to outlive a pending request.
class TcpLinkSetup final : public LinkSetup {
public:
    TcpLinkSetup(Clock& clock, std::string hostAndPort) : clock_(clock), address_(std::move(hostAndPort)) {}

    void start(ApplicationCore& core, Done done) override {
        const auto parts = splitHostAndPort(address_);
        // Checked before the core is started: ports must lie in 1..65535, so HOST:0 and HOST:65536
        // both end here. The last field of Reached is true only for such a malformed argument, not
        // for a device that fails to be added.
        if (!parts || parts->host.empty() || parts->port <= 0 || parts->port > 65535) {
            done(Reached{"", "--tcp needs a HOST:PORT, not " + address_, true});
            return;
        }
        // The device is named by its address: no need to browse the network for it.
        auto link = std::make_unique<IoxSocketCommunicationInterface>(
            clock_, makeQtNetworkPlatform(std::make_unique<NoServiceBrowser>()));
        link->watchDeviceSet(core.connectionSet());
        link->rememberAddressesIn(core.storageEngine());
        // Taken before the moves below, which leave the local pointer null.
        link_ = link.get();
        std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
        interfaces.push_back(std::move(link));
        core.start(std::move(interfaces));
        link_->addDeviceByAddress(address_, [this, done = std::move(done)](const auto& result) {
            if (!result.ok) {
                done(Reached{"", result.error, false});
                return;
            }
            // Probe now: the periodic run would list the device only seconds later.
            link_->tcpIpTasks();
            done(Reached{result.physicalID, "", false});
        });
    }

    std::string describe() const override { return "the device at " + address_; }

private:
    Clock& clock_;
    std::string address_;
    IoxSocketCommunicationInterface* link_ = nullptr;  // the core's
};

// Tells whether the platform's discovery could be started at all.
class WatchedBrowser final : public ServiceBrowser {
public:
    explicit WatchedBrowser(std::unique_ptr<ServiceBrowser> browser) : browser_(std::move(browser)) {}
    void setHandlers(Resolved resolved, Error error) override {
        browser_->setHandlers(std::move(resolved), std::move(error));
    }
    bool startDiscovery(const std::string& serviceType) override {
        // The result is kept for DiscoverCommand::start(), which reads it later through its own
        // pointer to this wrapper.
        started = browser_->startDiscovery(serviceType);
        return started;
    }
    void stopDiscovery(Done done) override { browser_->stopDiscovery(std::move(done)); }

    bool started = false;

private:
    std::unique_ptr<ServiceBrowser> browser_;
};

}  // namespace

std::unique_ptr<LinkSetup> makeTcpLinkSetup(Clock& clock, std::string hostAndPort) {
    return std::make_unique<TcpLinkSetup>(clock, std::move(hostAndPort));
}

struct DiscoverCommand::World {
    World(Clock& c, Millis d, std::ostream& o, std::ostream& e, Finished f)
        : clock(c), duration(d), out(o), err(e), finished(std::move(f)), scan(c) {}

    void finish(int code) {
        // Only the first call reports; done is set before finished runs, so a repeated call
        // returns at once.
        if (done) return;
        done = true;
        timer.reset();
        if (finished) finished(code);
    }

    Clock& clock;
    Millis duration;
    std::ostream& out;
    std::ostream& err;
    Finished finished;
    // Declared before the link, so it is destroyed after the link that works on it.
    ScanDevicesList scan;
    std::unique_ptr<IoxSocketCommunicationInterface> link;
    WatchedBrowser* browser = nullptr;
    std::unique_ptr<Timer> timer;
    bool done = false;
};

DiscoverCommand::DiscoverCommand(Clock& clock, Millis duration, std::ostream& out, std::ostream& err, Finished finished)
    : world_(std::make_unique<World>(clock, duration, out, err, std::move(finished))) {}

DiscoverCommand::~DiscoverCommand() = default;

void DiscoverCommand::start() {
    auto& w = *world_;
    auto platform = makeQtNetworkPlatform();
    if (!platform.browser || dynamic_cast<NoServiceBrowser*>(platform.browser.get()) != nullptr) {
        w.err << "ferloctl: no service discovery on this platform: nothing to list\n";
        w.finish(kExitDone);
        return;
    }
    auto watched = std::make_unique<WatchedBrowser>(std::move(platform.browser));
    // Ownership passes to the platform and then to the link, so this pointer holds only as long as
    // w.link does.
    w.browser = watched.get();
    platform.browser = std::move(watched);
    w.link = std::make_unique<IoxSocketCommunicationInterface>(w.clock, std::move(platform));
    w.link->initScanEngine(w.scan, [&w] {
        if (!w.browser->started) {
            w.err << "ferloctl: service discovery could not be started: nothing to list\n";
            w.finish(kExitDone);
            return;
        }
        // A duration of 0 or less becomes 1, while 5000 stays 5000. finish() drops the timer, so
        // the periodic run ends with its first tick.
        w.timer = w.clock.startPeriodic(std::max<Millis>(w.duration, 1), [&w] {
            // Everything discovery resolved, whether or not its probe has answered yet.
            for (const auto& device : w.link->historyList) {
                Json line = Json::object();
                line["physical_id"] = device.mac;
                line["name"] = device.name;
                line["address"] = device.address;
                w.out << jsonDump(line) << '\n';
            }
            w.finish(kExitDone);
        });
    });
}

}  // namespace ferlo
