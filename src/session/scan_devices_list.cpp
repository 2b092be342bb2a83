/*
 * Merges the reports of several interfaces into one vector of entries, looked up by a linear
 * search on the physical identifier. addDevice creates an entry or adds a link to it, updateDevice
 * renews a link's time, and removeDevice takes a link away, and the entry too once no link is
 * left. Interfaces are told apart by object address. Lookups hand out pointers into the vector,
 * and listeners are notified after an add or a remove.
 */
#include "session/scan_devices_list.h"

#include "session/communication_interface.h"

#include <algorithm>

namespace ferlo {

namespace {

// A template so that one search serves const and non-const callers: the iterator takes its
// constness from Entries.
template <typename Entries>
auto findEntry(Entries& entries, const std::string& physicalID) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const GeneralDeviceScanData& entry) { return entry.physicalID == physicalID; });
}

}  // namespace

bool GeneralDeviceScanData::containsCommunicationInterface(const CommunicationInterface* communicationInterface) const {
    return std::any_of(protocols.begin(), protocols.end(), [&](const ScanProtocolData& link) {
        return link.communicationInterface == communicationInterface;
    });
}

void GeneralDeviceScanData::addCommunicationInterface(std::string remoteId,
                                                      CommunicationInterface* communicationInterface, Millis now) {
    // A repeated report is dropped whole: lastSeen stays as it was too, so renewing the time takes
    // updateDevice.
    if (containsCommunicationInterface(communicationInterface)) return;
    protocols.push_back(ScanProtocolData{communicationInterface, now, std::move(remoteId)});
}

GeneralDeviceScanData* ScanDevicesList::find(const std::string& physicalID) {
    const auto it = findEntry(entries_, physicalID);
    return it == entries_.end() ? nullptr : &*it;
}

const GeneralDeviceScanData* ScanDevicesList::findDevice(const std::string& physicalID) const {
    const auto it = findEntry(entries_, physicalID);
    return it == entries_.end() ? nullptr : &*it;
}

void ScanDevicesList::addDevice(GeneralDeviceScanData entry, CommunicationInterface& communicationInterface,
                                std::string remoteId) {
    const Millis now = clock_.now();
    if (auto* existing = find(entry.physicalID)) {
        existing->addCommunicationInterface(std::move(remoteId), &communicationInterface, now);
    } else {
        // Whatever links the caller put in the entry are not ours to trust:
        // the entry starts with the one link being reported.
        entry.protocols.clear();
        entry.addCommunicationInterface(std::move(remoteId), &communicationInterface, now);
        entries_.push_back(std::move(entry));
    }
    // Sent even when the link was already there and nothing changed. It comes last, so listeners
    // find the finished list.
    notifyListeners();
}

void ScanDevicesList::updateDevice(const std::string& physicalID,
                                   const CommunicationInterface& communicationInterface) {
    auto* entry = find(physicalID);
    // An update never creates an entry; an unlisted device is ignored.
    if (entry == nullptr) return;
    for (auto& link : entry->protocols)
        if (link.communicationInterface == &communicationInterface) link.lastSeen = clock_.now();
}

void ScanDevicesList::removeDevice(const std::string& physicalID,
                                   const CommunicationInterface& communicationInterface) {
    const auto it = findEntry(entries_, physicalID);
    if (it != entries_.end()) {
        std::erase_if(it->protocols, [&](const ScanProtocolData& link) {
            return link.communicationInterface == &communicationInterface;
        });
        // The step above changed only the entry's own links, so the iterator into entries_ is
        // still valid here.
        if (it->protocols.empty()) entries_.erase(it);
    }
    notifyListeners();
}

bool ScanDevicesList::hasDevice(const std::string& physicalID,
                                const CommunicationInterface& communicationInterface) const {
    const auto* entry = findDevice(physicalID);
    return entry != nullptr && entry->containsCommunicationInterface(&communicationInterface);
}

// Erasing an entry moves every later one down by one index.
const GeneralDeviceScanData* ScanDevicesList::getDeviceAtIndex(std::size_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
}

// An unlisted device gives an empty vector. Otherwise the interfaces are collected in link order
// and sorted by falling priority: links with priorities 1, 3, 3 come out as second, third, first.
std::vector<CommunicationInterface*> ScanDevicesList::getCommunicationInterfacesOf(
    const std::string& physicalID) const {
    std::vector<CommunicationInterface*> interfaces;
    const auto* entry = findDevice(physicalID);
    if (entry == nullptr) return interfaces;
    for (const auto& link : entry->protocols) interfaces.push_back(link.communicationInterface);
    // Stable: links of equal priority keep the order in which they were found.
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const auto* a, const auto* b) { return a->getPriority() > b->getPriority(); });
    return interfaces;
}

}  // namespace ferlo
