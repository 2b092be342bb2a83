#pragma once

#include "base/clock.h"
#include "links/connectivity_monitor.h"
#include "links/host_resolver.h"
#include "links/probe_connector.h"
#include "links/service_browser.h"
#include "session/communication_interface.h"
#include "session/password_store.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class ScanDevicesList;
struct ScanProtocolData;
class StorageEngine;

// One network device the link has heard of.
struct TcpIpDeviceDescriptor {
    std::string mac;      // physical identifier
    std::string name;     // display name
    std::string address;  // "ip:port"
    // The device itself told its identifier at this address (or announced it
    // there for the first time). An address only remembered from an earlier
    // run, or one a record moved the device to, is not: a DHCP lease or
    // another announcer may have given it to another device, whose tree and
    // alias would then be stored as this device's. Such an address is listed
    // only once the identifier read there matches.
    bool addressConfirmed = true;

    bool operator==(const TcpIpDeviceDescriptor&) const = default;
};

// How the link sees a device of the device set.
enum class DeviceLinkUse { none, connecting, connected };

// The TCP/IP link: learns devices from network service discovery (and from
// addresses the user gives), keeps them in a history, and every five seconds
// probes each one with a short connect; the reachable ones are in the scan
// list. A device in use is never probed, so a busy device cannot be pushed
// out of the list by a probe that lost against its own traffic.
class IoxSocketCommunicationInterface final : public CommunicationInterface {
public:
    static constexpr Millis kTaskInterval = 5000;
    static constexpr Millis kProbeTimeout = 2000;
    static constexpr const char* kServiceType = "_http._tcp.";
    // The TXT "MAC" value becomes a key of the local store and a text in the
    // device list: a record with a longer one, or with a character that is
    // not printable ASCII, is ignored.
    static constexpr std::size_t kMaxMacLength = 64;

    // How this link is used by the device set for a physical identifier.
    using DeviceUseQuery = std::function<DeviceLinkUse(const std::string& physicalID)>;
    // Makes the connection to "ip:port"; the socket connection unless a test
    // plays the device.
    using LinkFactory = std::function<std::unique_ptr<Connection>(
        const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
        Connection::GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface,
        Connection::Notification onChange, Connection::Notification onDisconnect, Connection::Notification onConnect)>;

    struct Platform {
        std::unique_ptr<ServiceBrowser> browser;
        std::unique_ptr<HostResolver> resolver;
        std::unique_ptr<ProbeConnector> prober;
        std::unique_ptr<ConnectivityMonitor> connectivity;  // none: not watched
        LinkFactory linkFactory;                            // none: IoxSocketConnection
    };

    // What adding a device by its address came to.
    struct AddResult {
        bool ok = false;
        std::string physicalID;
        std::string name;
        std::string address;
        std::string error;  // why it failed, for the user
    };
    using AddDone = std::function<void(const AddResult& result)>;

    IoxSocketCommunicationInterface(Clock& clock, Platform platform);
    ~IoxSocketCommunicationInterface() override;

    // The device set answers whether a device is in use; until it is given
    // (and in tests without one) every device counts as unused.
    void setDeviceUseQuery(DeviceUseQuery query) { deviceUse_ = std::move(query); }
    void watchDeviceSet(const ConnectionsSet& connectionSet);

    bool isSupported() const override { return true; }
    std::string getDescription() const override { return "TCP/IP network devices (service discovery and history)"; }
    std::string className() const override { return kTcpIpInterfaceName; }
    int getPriority() const override { return 2; }
    LinkIcon getIconData() const override { return LinkIcon::network; }
    std::string getToggleString() const override { return ""; }

    void initScanEngine(ScanDevicesList& scanDevices, Done done) override;
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

    // Stops discovery if it runs and starts it again; `done(false)` when it
    // could not be started.
    void restartScan(std::function<void(bool ok)> done);
    // One run: restart discovery when asked to, then probe the history. `done`
    // once the restart is over; the probes finish later, each on its own.
    void tcpIpTasks(Done done = {});
    // A resolved service from discovery.
    void onServiceResolved(const ResolvedService& service);
    // The network changed: discovery starts again at the next run.
    void onConnectivityChanged();

    // Reaches a device at "host:port" without discovery: reads its identifier
    // and name over a short-lived connection and keeps it in the history, so
    // the next probe lists it. Needs initScanEngine() first only for the
    // listing; the history takes it at once.
    void addDeviceByAddress(const std::string& hostAndPort, AddDone done);

    // Devices added by address are remembered in the local store, and those
    // remembered in earlier runs go back into the history as soon as the store
    // is loaded (the core loads it right after starting the links), so a
    // device added once is probed and found again. Set before initScanEngine();
    // the store outlives the link.
    void rememberAddressesIn(StorageEngine& store) { store_ = &store; }

    // Every device learnt since start (and every remembered address).
    std::vector<TcpIpDeviceDescriptor> historyList;
    bool restartRequested = false;
    bool discoveryRunning = false;

private:
    // What a device says of itself over a short-lived connection.
    struct Identity {
        std::string physicalID;
        std::string name;
        std::string error;  // "" when both were read
    };
    using IdentityDone = std::function<void(const Identity& identity)>;
    struct IdentityRead;

    void probeHistory();
    void probe(const TcpIpDeviceDescriptor& descriptor);
    // Puts the device in the scan list at the descriptor's address.
    void list(const TcpIpDeviceDescriptor& descriptor);
    // This link's entry for the device in the scan list, none when not listed.
    const ScanProtocolData* listedLink(const std::string& mac) const;
    // The device is listed at an address other than `address` that one of its
    // history entries holds: that entry's probes decide about the listing.
    bool keptListedElsewhere(const std::string& mac, const std::string& address) const;
    void remember(const TcpIpDeviceDescriptor& descriptor);
    // Reads the identifier at an address not yet confirmed: the device is
    // listed when it is the one expected, and the one that answers instead is
    // listed under its own identifier.
    void confirmAddress(const TcpIpDeviceDescriptor& descriptor);
    void acceptIdentity(const TcpIpDeviceDescriptor& descriptor, const Identity& identity);
    // The remembered addresses not yet in the history, once the store is loaded.
    std::vector<TcpIpDeviceDescriptor> restoreRememberedAddresses();
    DeviceLinkUse deviceUse(const std::string& physicalID) const;
    void readIdentity(const std::string& address, IdentityDone done);
    void readNode(const std::shared_ptr<IdentityRead>& read, const std::string& path,
                  std::function<void(const std::string& value)> next);
    void finishIdentity(const std::shared_ptr<IdentityRead>& read, const std::string& error);

    Clock& clock_;
    Platform platform_;
    DeviceUseQuery deviceUse_;
    ScanDevicesList* scanDevices_ = nullptr;
    StorageEngine* store_ = nullptr;
    bool storeRestored_ = false;
    std::unique_ptr<Timer> taskTimer_;
    // Addresses whose identifier is being read, one read at a time each.
    std::set<std::string> confirming_;
    // The short-lived connections of addDeviceByAddress need a password store;
    // the two reads they make are open on a locked device too.
    InMemoryPasswordStore noPasswords_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
