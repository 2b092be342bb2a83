#include "links/ioxsocket_communication_interface.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "links/device_identifier.h"
#include "links/ioxsocket_connection.h"
#include "session/connections_set.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ferlo {

namespace {

// TXT values are bytes off the network; inside, texts are UTF-8.
std::string txtText(const std::string& bytes) { return isValidUtf8(bytes) ? bytes : latin1ToUtf8(bytes); }

std::string printTxt(const std::map<std::string, std::string>& txt) {
    std::string out = "{";
    for (const auto& [key, value] : txt) {
        if (out.size() > 1) out += ", ";
        // Announcements come from anyone on the network: only their ASCII is
        // shown, and the log escapes its control characters.
        out += toASCIIString(key) + ": " + toASCIIString(value);
    }
    return out + "}";
}

// The "value" of `path` in an answer of value rows; none when the answer has
// no such row or the value is not a text.
std::optional<std::string> valueOfRow(const std::string& answer, const std::string& path) {
    const std::string prefix = path + ":";
    for (const auto& row : splitString(answer, "\r\n")) {
        if (!startsWith(row, prefix)) continue;
        const auto json = nlohmann::json::parse(row.substr(prefix.size()), nullptr, false);
        if (json.is_discarded() || !json.is_object()) return std::nullopt;
        const auto it = json.find("value");
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    }
    return std::nullopt;
}

bool isAcceptableMac(const std::string& bytes) {
    return !bytes.empty() && bytes.size() <= IoxSocketCommunicationInterface::kMaxMacLength &&
           std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

struct IoxSocketCommunicationInterface::AddAttempt {
    std::string requested;
    std::string address;
    std::string physicalID;
    std::string name;
    std::shared_ptr<Connection> link;
    AddDone done;
};

IoxSocketCommunicationInterface::IoxSocketCommunicationInterface(Clock& clock, Platform platform)
    : clock_(clock), platform_(std::move(platform)) {
    if (!platform_.browser) platform_.browser = std::make_unique<NoServiceBrowser>();
    if (!platform_.linkFactory) {
        platform_.linkFactory = [](const ConnectionContext& context, const std::string& connectionId,
                                   Connection::GetNodesSystem getNodesSystem, Connection::GetPhysicalID getPhysicalID,
                                   CommunicationInterface* communicationInterface, Connection::Notification onChange,
                                   Connection::Notification onDisconnect, Connection::Notification onConnect) {
            return std::make_unique<IoxSocketConnection>(
                context, connectionId, std::move(getNodesSystem), std::move(getPhysicalID), communicationInterface,
                std::move(onChange), std::move(onDisconnect), std::move(onConnect));
        };
    }
}

IoxSocketCommunicationInterface::~IoxSocketCommunicationInterface() = default;

void IoxSocketCommunicationInterface::watchDeviceSet(const ConnectionsSet& connectionSet) {
    deviceUse_ = [&connectionSet, this](const std::string& physicalID) {
        if (connectionSet.isConnectedToInterface(physicalID, this)) return DeviceLinkUse::connected;
        const auto* device = connectionSet.getDevice(physicalID);
        if (device != nullptr && device->isLoadingInterface(this)) return DeviceLinkUse::connecting;
        return DeviceLinkUse::none;
    };
}

DeviceLinkUse IoxSocketCommunicationInterface::deviceUse(const std::string& physicalID) const {
    return deviceUse_ ? deviceUse_(physicalID) : DeviceLinkUse::none;
}

void IoxSocketCommunicationInterface::initScanEngine(ScanDevicesList& scanDevices, Done done) {
    scanDevices_ = &scanDevices;
    std::weak_ptr<int> alive = alive_;
    platform_.browser->setHandlers(
        [this, alive](const ResolvedService& service) {
            if (!alive.expired()) onServiceResolved(service);
        },
        [](const std::string& errorName) { logLine("TcpIp stream error: " + errorName); });
    // The store is loaded after the links have been started: its addresses
    // are taken on the next turn of the event loop rather than 5 s later.
    clock_.callLater(0, [this, alive] {
        if (alive.expired()) return;
        for (const auto& descriptor : restoreRememberedAddresses()) probe(descriptor);
    });
    restartRequested = true;
    tcpIpTasks([this, alive, done = std::move(done)] {
        if (alive.expired()) return;
        taskTimer_ = clock_.startPeriodic(kTaskInterval, [this] { tcpIpTasks(); });
        if (platform_.connectivity) {
            platform_.connectivity->start([this, alive] {
                if (!alive.expired()) onConnectivityChanged();
            });
        }
        if (done) done();
    });
}

void IoxSocketCommunicationInterface::onConnectivityChanged() {
    restartRequested = true;
    notifyListeners();
}

void IoxSocketCommunicationInterface::restartScan(std::function<void(bool ok)> done) {
    logLine("Restart scanning Network devices");
    std::weak_ptr<int> alive = alive_;
    auto start = [this, alive, done = std::move(done)] {
        if (alive.expired()) return;
        discoveryRunning = true;
        const bool ok = platform_.browser->startDiscovery(kServiceType);
        if (!ok) logLine("TcpIpScan: error in restartTcpIpScan");
        if (done) done(ok);
    };
    if (discoveryRunning) {
        platform_.browser->stopDiscovery(std::move(start));
    } else {
        start();
    }
}

void IoxSocketCommunicationInterface::tcpIpTasks(Done done) {
    if (!restartRequested) {
        probeHistory();
        if (done) done();
        return;
    }
    restartRequested = false;
    std::weak_ptr<int> alive = alive_;
    restartScan([this, alive, done = std::move(done)](bool) {
        if (alive.expired()) return;
        probeHistory();
        if (done) done();
    });
}

void IoxSocketCommunicationInterface::probeHistory() {
    if (scanDevices_ == nullptr) return;
    restoreRememberedAddresses();
    // A probe result may change the history; this run probes what it saw.
    const auto descriptors = historyList;
    for (const auto& descriptor : descriptors) probe(descriptor);
}

void IoxSocketCommunicationInterface::probe(const TcpIpDeviceDescriptor& descriptor) {
    const auto parts = splitHostAndPort(descriptor.address);
    if (!parts) {
        logLine("tcpIpTasks: non valid IP or PORT for a device in history");
        scanDevices_->removeDevice(descriptor.mac, *this);
        return;
    }
    if (deviceUse(descriptor.mac) != DeviceLinkUse::none) return;

    std::weak_ptr<int> alive = alive_;
    platform_.prober->probe(parts->host, parts->port, kProbeTimeout, [this, alive, descriptor](ProbeOutcome outcome) {
        if (alive.expired()) return;
        const std::string& mac = descriptor.mac;
        if (outcome == ProbeOutcome::reachable) {
            if (scanDevices_->hasDevice(mac, *this)) {
                // A device that moved keeps answering at its new address: the
                // listed link must take the new address, or every connect
                // would go to the old one.
                const auto* entry = scanDevices_->findDevice(mac);
                const auto link = std::find_if(entry->protocols.begin(), entry->protocols.end(),
                                               [this](const auto& p) { return p.communicationInterface == this; });
                if (link == entry->protocols.end() || link->remoteId == descriptor.address) return;
                scanDevices_->removeDevice(mac, *this);
            }
            scanDevices_->addDevice(GeneralDeviceScanData{descriptor.name, mac, {}}, *this, descriptor.address);
            logLine("tcpIpTasks: TCP discover success, will add the device to scanDevices");
            return;
        }
        if (!scanDevices_->hasDevice(mac, *this) || deviceUse(mac) == DeviceLinkUse::connected) return;
        scanDevices_->removeDevice(mac, *this);
        logLine(outcome == ProbeOutcome::notStarted
                    ? "tcpIpTasks: TCP ping failed (try-catch), will remove the device from scanDevices"
                    : "tcpIpTasks: TCP ping failed (onError), will remove the device from scanDevices");
    });
}

void IoxSocketCommunicationInterface::onServiceResolved(const ResolvedService& service) {
    logLine("TcpIpScan: discovered service. Name: " + toASCIIString(service.name) +
            ", hostname/IP: " + toASCIIString(service.hostName) + ", port: " + std::to_string(service.port) +
            ", map: " + printTxt(service.txt));
    std::weak_ptr<int> alive = alive_;
    platform_.resolver->resolve(service.hostName, [this, alive, service](const std::vector<std::string>& addresses) {
        if (alive.expired()) return;
        if (addresses.empty()) {
            logLine("TCIPIPConnection: can not retrieve IP from hostname " + toASCIIString(service.hostName));
            return;
        }
        const std::string& ip = addresses.front();
        logLine("TCIPIPConnection: retrieved IP " + ip + " from hostname " + toASCIIString(service.hostName));
        const std::string address = ip + ":" + std::to_string(service.port);

        const auto id = service.txt.find("id");
        if (id == service.txt.end() || txtText(id->second) != "ferlo") {
            logLine("TCIPIPConnection: non valid ID");
            return;
        }
        logLine("TCIPIPConnection: valid ferlo identifier!");
        const auto mac = service.txt.find("MAC");
        if (mac == service.txt.end() || !isAcceptableMac(mac->second)) {
            logLine("TCIPIPConnection: no valid MAC address");
            return;
        }
        const auto name = service.txt.find("name");
        if (name == service.txt.end()) {
            logLine("TCP_IP_SCAN: no valid name");
            return;
        }
        remember(TcpIpDeviceDescriptor{mac->second, txtText(name->second), address});
    });
}

void IoxSocketCommunicationInterface::remember(const TcpIpDeviceDescriptor& descriptor) {
    std::vector<std::string> displaced;
    std::erase_if(historyList, [&](const TcpIpDeviceDescriptor& old) {
        const bool sameAddress = old.address == descriptor.address;
        if (old.mac != descriptor.mac && !sameAddress) return false;
        // Another device answers at this address now: the old one is not there.
        if (sameAddress && old.mac != descriptor.mac) displaced.push_back(old.mac);
        return true;
    });
    if (scanDevices_ != nullptr) {
        for (const auto& mac : displaced) scanDevices_->removeDevice(mac, *this);
    }
    historyList.push_back(descriptor);
    logLine("IoxSocketCommunicationInterface: added to historyList " + descriptor.mac);
}

std::vector<TcpIpDeviceDescriptor> IoxSocketCommunicationInterface::restoreRememberedAddresses() {
    std::vector<TcpIpDeviceDescriptor> restored;
    if (store_ == nullptr || storeRestored_ || !store_->isLoaded()) return restored;
    storeRestored_ = true;
    for (const auto& [mac, address] : store_->tcpAddresses()) {
        // What discovery or the user told this session is newer than the store.
        const bool known = std::any_of(historyList.begin(), historyList.end(), [&](const auto& d) {
            return d.mac == mac || d.address == address;
        });
        if (known) continue;
        // The store keeps no device name: the alias, or the identifier, stands
        // in for it until the device is browsed.
        auto name = store_->getAlias(mac);
        if (name.empty()) name = mac;
        restored.push_back(TcpIpDeviceDescriptor{mac, name, address});
        historyList.push_back(restored.back());
        logLine("IoxSocketCommunicationInterface: remembered address put back in historyList " + mac);
    }
    return restored;
}

std::unique_ptr<Connection> IoxSocketCommunicationInterface::createConnection(
    const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
    Connection::GetPhysicalID getPhysicalID, const std::string& name, Connection::Notification onChange,
    Connection::Notification onDisconnect, Connection::Notification onConnect) {
    (void)name;
    return platform_.linkFactory(context, connectionId, std::move(getNodesSystem), std::move(getPhysicalID), this,
                                 std::move(onChange), std::move(onDisconnect), std::move(onConnect));
}

void IoxSocketCommunicationInterface::addDeviceByAddress(const std::string& hostAndPort, AddDone done) {
    auto attempt = std::make_shared<AddAttempt>();
    attempt->requested = hostAndPort;
    attempt->done = std::move(done);
    const auto parts = splitHostAndPort(hostAndPort);
    if (!parts || parts->host.empty() || parts->port == 0) {
        finishAdd(attempt, "not a HOST:PORT address");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    platform_.resolver->resolve(parts->host,
                                [this, alive, attempt, port = parts->port](const std::vector<std::string>& addresses) {
                                    if (alive.expired()) return;
                                    if (addresses.empty()) {
                                        finishAdd(attempt, "can not resolve the host name");
                                        return;
                                    }
                                    attempt->address = addresses.front() + ":" + std::to_string(port);
                                    readIdentity(attempt);
                                });
}

void IoxSocketCommunicationInterface::readIdentity(const std::shared_ptr<AddAttempt>& attempt) {
    attempt->link = platform_.linkFactory(
        ConnectionContext{clock_, noPasswords_}, attempt->address, [] { return nullptr; }, [] { return std::string(); },
        this, {}, {}, {});
    if (!attempt->link) {
        finishAdd(attempt, "no link to " + attempt->address);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    attempt->link->connect([this, alive, attempt] {
        if (alive.expired() || !attempt->link) return;
        if (attempt->link->connectionState != ConnectionCondition::connected) {
            finishAdd(attempt, "unreachable");
            return;
        }
        readNode(attempt, "root\\sys\\_id", [this, attempt](const std::string& idValue) {
            const auto physicalID = physicalIdFromDeviceId(idValue);
            if (!physicalID) {
                finishAdd(attempt,
                          "bad answer: no hardware address in the identifier \"" + toASCIIString(idValue) + "\"");
                return;
            }
            attempt->physicalID = *physicalID;
            readNode(attempt, "root\\sys\\_name", [this, attempt](const std::string& name) {
                attempt->name = name;
                finishAdd(attempt, "");
            });
        });
    });
}

void IoxSocketCommunicationInterface::readNode(const std::shared_ptr<AddAttempt>& attempt, const std::string& path,
                                               std::function<void(const std::string& value)> next) {
    std::weak_ptr<int> alive = alive_;
    attempt->link->writeAndWaitForResponse(
        "read " + path, {}, {}, [this, alive, attempt, path, next = std::move(next)](const std::string& answer) {
            if (alive.expired()) return;
            if (answer.empty()) {
                finishAdd(attempt, "no answer to \"read " + path + "\"");
                return;
            }
            const auto value = valueOfRow(answer, path);
            if (!value) {
                finishAdd(attempt, "bad answer to \"read " + path + "\"");
                return;
            }
            next(*value);
        });
}

void IoxSocketCommunicationInterface::finishAdd(const std::shared_ptr<AddAttempt>& attempt, const std::string& error) {
    if (auto link = std::move(attempt->link)) {
        attempt->link.reset();
        link->closeConnection({});
        // We may be inside one of the link's own callbacks: it goes once they
        // have returned.
        clock_.callLater(0, [link] {});
    }
    AddResult result;
    result.address = attempt->address;
    if (error.empty()) {
        result.ok = true;
        result.physicalID = attempt->physicalID;
        result.name = attempt->name;
        remember(TcpIpDeviceDescriptor{result.physicalID, result.name, result.address});
        if (store_ != nullptr) store_->cacheTcpAddress(result.physicalID, result.address);
    } else {
        result.error = error;
        logLine("IoxSocketCommunicationInterface (" + toASCIIString(attempt->requested) +
                "): ERROR - can not add the device: " + error);
    }
    if (attempt->done) attempt->done(result);
}

}  // namespace ferlo
