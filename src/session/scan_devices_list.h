#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ferlo {

class CommunicationInterface;

// One link of a device: the interface that sees it and its address there.
struct ScanProtocolData {
    CommunicationInterface* communicationInterface = nullptr;  // not owned
    Millis lastSeen = 0;                                       // added, or last confirmed by updateDevice
    std::string remoteId;                                      // handed to createConnection
};

// One physical device as the interfaces see it: one link per interface.
struct GeneralDeviceScanData {
    std::string name;  // as first reported
    std::string physicalID;
    std::vector<ScanProtocolData> protocols;

    bool containsCommunicationInterface(const CommunicationInterface* communicationInterface) const;
    // Adds a link unless the interface already has one (the first address stays).
    void addCommunicationInterface(std::string remoteId, CommunicationInterface* communicationInterface, Millis now);
};

// Every device some interface currently sees, in order of first discovery,
// one entry per physical identifier however many links reach it. The
// interfaces keep it current; the device list, the supervisor and the device
// set read it.
class ScanDevicesList final : public ChangeNotifier {
public:
    explicit ScanDevicesList(Clock& clock) : clock_(clock) {}

    // The entry brings the name and physical identifier (its own links are
    // not looked at). A device already listed keeps its entry and name and only
    // gains the link, unless it already has one through that interface.
    void addDevice(GeneralDeviceScanData entry, CommunicationInterface& communicationInterface, std::string remoteId);
    // Marks the link as seen now. Does not notify: it changes nothing shown.
    void updateDevice(const std::string& physicalID, const CommunicationInterface& communicationInterface);
    // Withdraws the link; an entry without links goes. Always notifies.
    void removeDevice(const std::string& physicalID, const CommunicationInterface& communicationInterface);
    bool hasDevice(const std::string& physicalID, const CommunicationInterface& communicationInterface) const;

    // None past the end. The pointer is good until the list changes.
    const GeneralDeviceScanData* getDeviceAtIndex(std::size_t index) const;
    const GeneralDeviceScanData* findDevice(const std::string& physicalID) const;
    // The interfaces of every link of the device, preferred first.
    std::vector<CommunicationInterface*> getCommunicationInterfacesOf(const std::string& physicalID) const;

    const std::vector<GeneralDeviceScanData>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    GeneralDeviceScanData* find(const std::string& physicalID);

    Clock& clock_;
    std::vector<GeneralDeviceScanData> entries_;
};

}  // namespace ferlo
