/*
 * Finds devices on the network and keeps the scan list in step with which of them answer.
 * Addresses come from service announcements, from the store and from addDeviceByAddress, and are
 * gathered in historyList. A run of tcpIpTasks restarts discovery if that was requested, then
 * probes the history: a reachable address is listed, after an identity read if it is not confirmed
 * yet, and an unreachable one may lose its listing. Results arrive in callbacks that hold a weak
 * copy of alive_ and do nothing once the interface is gone.
 */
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
    // The colon is part of the prefix, so a row for root\sys\_name2 does not match root\sys\_name.
    // The first matching row decides: if it is malformed the result is none, and no later row is
    // tried.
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

// Accepts 1 to kMaxMacLength bytes of printable ASCII, 0x20 to 0x7E. The empty text needs its own
// test because all_of is true for it.
bool isAcceptableMac(const std::string& bytes) {
    return !bytes.empty() && bytes.size() <= IoxSocketCommunicationInterface::kMaxMacLength &&
           std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

// One identity read in progress. It owns the link while the link's callbacks hold it in turn, a
// ring that finishIdentity breaks by taking the link out.
struct IoxSocketCommunicationInterface::IdentityRead {
    Identity identity;
    std::shared_ptr<Connection> link;
    IdentityDone done;
};

IoxSocketCommunicationInterface::IoxSocketCommunicationInterface(Clock& clock, Platform platform)
    : clock_(clock), platform_(std::move(platform)) {
    // A missing browser or link factory is filled in here, and connectivity may stay null. The
    // prober and the resolver are used without a check, so the platform must bring them.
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

// alive_ goes with the object, so callbacks still pending in the prober, the resolver or a link
// find their weak copy expired and return without calling their `done`.
IoxSocketCommunicationInterface::~IoxSocketCommunicationInterface() = default;

// Keeps a reference to the set, which must therefore outlive the use of deviceUse. Until this is
// called, deviceUse answers none for every device and no probe is skipped.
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

// The order matters: the handlers are in place before discovery can report, and the periodic timer
// starts only when the first run has come back from its restart, so the two cannot overlap. `done`
// comes last but does not wait for the probes' results.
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

// Only leaves a request: the restart waits for the next periodic run, so several changes between
// two runs cost one restart.
void IoxSocketCommunicationInterface::onConnectivityChanged() {
    restartRequested = true;
    notifyListeners();
}

// Stopping may take time, so the start is handed to stopDiscovery to run afterwards.
// discoveryRunning stays set even when the start fails, which sends the next restart through
// stopDiscovery again.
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
    // Cleared before the restart, not after, so that a connectivity change arriving while it runs
    // is kept for the next run.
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
    // Comes before the copy below, so restored addresses are probed in the same run.
    restoreRememberedAddresses();
    // A probe result may change the history; this run probes what it saw.
    const auto descriptors = historyList;
    for (const auto& descriptor : descriptors) probe(descriptor);
}

// Checks one address and adjusts the scan list to the result. scanDevices_ must be set by then, as
// it is used unchecked. An entry whose address can't be split stays in the history and is reported
// again on each run.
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
            // A reachable address says that something answers there, not which device. A confirmed
            // entry is listed on that alone; for any other the device must name itself first.
            if (descriptor.addressConfirmed) {
                list(descriptor);
            } else {
                confirmAddress(descriptor);
            }
            return;
        }
        // Drops only a listing of this interface that has lost its ground. One at another known
        // address stays, and so does a device that got connected while the probe was under way,
        // which is why deviceUse is asked again.
        if (listedLink(mac) == nullptr || keptListedElsewhere(mac, descriptor.address) ||
            deviceUse(mac) == DeviceLinkUse::connected)
            return;
        scanDevices_->removeDevice(mac, *this);
        logLine(outcome == ProbeOutcome::notStarted
                    ? "tcpIpTasks: TCP ping failed (try-catch), will remove the device from scanDevices"
                    : "tcpIpTasks: TCP ping failed (onError), will remove the device from scanDevices");
    });
}

// Finds this interface's own link. A device listed only through another interface gives null, and
// so does the time before initScanEngine. The pointer leads into the scan list, so use it before
// changing that list.
const ScanProtocolData* IoxSocketCommunicationInterface::listedLink(const std::string& mac) const {
    const auto* entry = scanDevices_ != nullptr ? scanDevices_->findDevice(mac) : nullptr;
    if (entry == nullptr) return nullptr;
    const auto link = std::find_if(entry->protocols.begin(), entry->protocols.end(),
                                   [this](const auto& p) { return p.communicationInterface == this; });
    return link == entry->protocols.end() ? nullptr : &*link;
}

// Tells whether the listing rests on another address that the history still holds. With a device
// listed at A and known at A and B, a failed probe of B gives true and the listing stays; once A
// has left the history, the result is false.
bool IoxSocketCommunicationInterface::keptListedElsewhere(const std::string& mac, const std::string& address) const {
    const auto* listed = listedLink(mac);
    if (listed == nullptr || listed->remoteId == address) return false;
    return std::any_of(historyList.begin(), historyList.end(),
                       [&](const auto& known) { return known.mac == mac && known.address == listed->remoteId; });
}

// Runs again after each successful probe of a confirmed entry, so an unchanged address must leave
// the list untouched. `listed` is not to be read after removeDevice, which may have freed it.
void IoxSocketCommunicationInterface::list(const TcpIpDeviceDescriptor& descriptor) {
    if (const auto* listed = listedLink(descriptor.mac)) {
        // A device that moved keeps answering at its new address: the listed
        // link must take the new address, or every connect would go to the
        // old one.
        if (listed->remoteId == descriptor.address) return;
        scanDevices_->removeDevice(descriptor.mac, *this);
    }
    scanDevices_->addDevice(GeneralDeviceScanData{descriptor.name, descriptor.mac, {}}, *this, descriptor.address);
    logLine("tcpIpTasks: TCP discover success, will add the device to scanDevices");
}

void IoxSocketCommunicationInterface::confirmAddress(const TcpIpDeviceDescriptor& descriptor) {
    // insert tells whether the address was new. While one identity read is open, later runs skip
    // that address instead of opening a second link to it.
    if (!confirming_.insert(descriptor.address).second) return;
    std::weak_ptr<int> alive = alive_;
    readIdentity(descriptor.address, [this, alive, descriptor](const Identity& identity) {
        if (alive.expired()) return;
        // Cleared on failure as well, or this address could never be asked again.
        confirming_.erase(descriptor.address);
        acceptIdentity(descriptor, identity);
    });
}

void IoxSocketCommunicationInterface::acceptIdentity(const TcpIpDeviceDescriptor& descriptor,
                                                     const Identity& identity) {
    // Discovery or the user may have told something newer meanwhile.
    if (std::find(historyList.begin(), historyList.end(), descriptor) == historyList.end()) return;
    const std::string label = "IoxSocketCommunicationInterface (" + descriptor.address + ")";
    // The entry stays in the history unconfirmed, so the next probe that reaches it asks once
    // more.
    if (!identity.error.empty()) {
        logLine(label + ": ERROR - can not confirm " + descriptor.mac + " at this address: " + identity.error);
        return;
    }
    const TcpIpDeviceDescriptor answering{identity.physicalID, identity.name, descriptor.address, true};
    if (identity.physicalID == descriptor.mac) {
        logLine(label + ": " + descriptor.mac + " confirmed at this address");
    } else {
        // The expected device's stored entry (tree, alias, name) stays as it
        // is: nothing of the device answering here is taken for it.
        logLine(label + ": ERROR - " + identity.physicalID + " answers where " + descriptor.mac +
                " was expected; listed under its own identifier");
    }
    // Comes before list, because remember drops the listing of a device displaced from this
    // address. If M1 was expected at B and M2 answers, the history then holds M2 at B, and M1 only
    // at other addresses it is known at.
    remember(answering);
    if (deviceUse(answering.mac) == DeviceLinkUse::none) list(answering);
}

// Turns an announcement into a history entry. That takes a host name that resolves and the TXT
// keys id, MAC and name, spelled exactly so; if one fails, the announcement is dropped with a log
// line. Nothing is listed here: a later run probes the new entry.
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
        // A record that moves a known device to another address is taken
        // for a claim until the device confirms it there.
        const auto knownAt = [&](bool sameAddress) {
            return std::any_of(historyList.begin(), historyList.end(), [&](const auto& known) {
                return known.mac == mac->second && (known.address == address) == sameAddress;
            });
        };
        const bool moved = knownAt(false) && !knownAt(true);
        remember(TcpIpDeviceDescriptor{mac->second, txtText(name->second), address, !moved});
    });
}

// Adds one entry and takes out those it replaces, so an address is not held twice. Starting from M
// at A, an unconfirmed M at B gives both entries; a confirmed M at B then leaves only B. The
// argument must not refer into historyList, since the erasing moves its elements.
void IoxSocketCommunicationInterface::remember(const TcpIpDeviceDescriptor& descriptor) {
    std::vector<std::string> displaced;
    std::erase_if(historyList, [&](const TcpIpDeviceDescriptor& old) {
        if (old.address == descriptor.address) {
            // Another device answers at this address now: the old one is not there.
            if (old.mac != descriptor.mac) displaced.push_back(old.mac);
            return true;
        }
        // Until the new address is confirmed, the device is still probed and
        // listed at the one it was seen at.
        return old.mac == descriptor.mac && descriptor.addressConfirmed;
    });
    // Done after the erasing, so keptListedElsewhere judges by a history without the displaced
    // entries. The listedLink test also covers the time before initScanEngine, when scanDevices_
    // is null.
    for (const auto& mac : displaced) {
        if (listedLink(mac) != nullptr && !keptListedElsewhere(mac, descriptor.address))
            scanDevices_->removeDevice(mac, *this);
    }
    historyList.push_back(descriptor);
    logLine("IoxSocketCommunicationInterface: added to historyList " + descriptor.mac);
}

// Takes over the store's addresses once; until the store is loaded it returns nothing and later
// runs try again. The result holds only what was added, so that initScanEngine can probe just
// those.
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
        // in for it until the device tells its own.
        auto name = store_->getAlias(mac);
        if (name.empty()) name = mac;
        restored.push_back(TcpIpDeviceDescriptor{mac, name, address, false});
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

// Remembers the device only after it has given its identifier, so the entry is confirmed from the
// start, and stores the address for later restoring. Listing is left to the periodic run. On
// failure `done` gets the reason, with `address` empty unless the host name was resolved.
void IoxSocketCommunicationInterface::addDeviceByAddress(const std::string& hostAndPort, AddDone done) {
    auto fail = [hostAndPort, done](const std::string& address, const std::string& error) {
        logLine("IoxSocketCommunicationInterface (" + toASCIIString(hostAndPort) +
                "): ERROR - can not add the device: " + error);
        AddResult result;
        result.address = address;
        result.error = error;
        if (done) done(result);
    };
    const auto parts = splitHostAndPort(hostAndPort);
    if (!parts || parts->host.empty() || parts->port == 0) {
        fail("", "not a HOST:PORT address");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    platform_.resolver->resolve(
        parts->host, [this, alive, fail, done, port = parts->port](const std::vector<std::string>& addresses) {
            if (alive.expired()) return;
            if (addresses.empty()) {
                fail("", "can not resolve the host name");
                return;
            }
            const std::string address = addresses.front() + ":" + std::to_string(port);
            readIdentity(address, [this, alive, fail, done, address](const Identity& identity) {
                if (alive.expired()) return;
                if (!identity.error.empty()) {
                    fail(address, identity.error);
                    return;
                }
                remember(TcpIpDeviceDescriptor{identity.physicalID, identity.name, address, true});
                if (store_ != nullptr) store_->cacheTcpAddress(identity.physicalID, address);
                if (done) done(AddResult{true, identity.physicalID, identity.name, address, ""});
            });
        });
}

// Opens a link of its own, with no nodes and no notifications, just to ask who answers at the
// address. Callers must test `error` first: when the name read fails, physicalID is already filled
// in.
void IoxSocketCommunicationInterface::readIdentity(const std::string& address, IdentityDone done) {
    auto read = std::make_shared<IdentityRead>();
    read->done = std::move(done);
    read->link = platform_.linkFactory(
        ConnectionContext{clock_, noPasswords_}, address, [] { return nullptr; }, [] { return std::string(); }, this,
        {}, {}, {});
    if (!read->link) {
        finishIdentity(read, "no link to " + address);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    read->link->connect([this, alive, read] {
        // This also runs when connecting failed, hence the state test below. A link already taken
        // out means that finishIdentity has ended the read.
        if (alive.expired() || !read->link) return;
        if (read->link->connectionState != ConnectionCondition::connected) {
            finishIdentity(read, "unreachable");
            return;
        }
        // The name is asked for only once the identifier has proved usable. The inner callbacks
        // can use plain `this` because readNode tests alive_ before calling them.
        readNode(read, "root\\sys\\_id", [this, read](const std::string& idValue) {
            const auto physicalID = physicalIdFromDeviceId(idValue);
            if (!physicalID) {
                finishIdentity(read,
                               "bad answer: no hardware address in the identifier \"" + toASCIIString(idValue) + "\"");
                return;
            }
            read->identity.physicalID = *physicalID;
            readNode(read, "root\\sys\\_name", [this, read](const std::string& name) {
                read->identity.name = name;
                finishIdentity(read, "");
            });
        });
    });
}

// Each answer either ends the whole read through finishIdentity or goes on to `next`, not both. An
// empty answer counts as none at all, but an empty value in a proper row is passed on, so a device
// without a name is accepted.
void IoxSocketCommunicationInterface::readNode(const std::shared_ptr<IdentityRead>& read, const std::string& path,
                                               std::function<void(const std::string& value)> next) {
    std::weak_ptr<int> alive = alive_;
    read->link->writeAndWaitForResponse("read " + path, {}, {},
                                        [this, alive, read, path, next = std::move(next)](const std::string& answer) {
                                            if (alive.expired()) return;
                                            if (answer.empty()) {
                                                finishIdentity(read, "no answer to \"read " + path + "\"");
                                                return;
                                            }
                                            const auto value = valueOfRow(answer, path);
                                            if (!value) {
                                                finishIdentity(read, "bad answer to \"read " + path + "\"");
                                                return;
                                            }
                                            next(*value);
                                        });
}

void IoxSocketCommunicationInterface::finishIdentity(const std::shared_ptr<IdentityRead>& read,
                                                     const std::string& error) {
    // Taken out of the state before closing, so that a connect callback set off by the close finds
    // no link and returns.
    if (auto link = std::move(read->link)) {
        read->link.reset();
        link->closeConnection({});
        // We may be inside one of the link's own callbacks: it goes once they
        // have returned.
        clock_.callLater(0, [link] {});
    }
    read->identity.error = error;
    // Called last, when the link is already closed. Moving it out first releases what it captured
    // as soon as this call ends.
    auto done = std::move(read->done);
    if (done) done(read->identity);
}

}  // namespace ferlo
