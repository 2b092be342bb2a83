/*
 * Turns BLE advertisements into entries of the scan list and remembers which peripheral carried
 * each physical identifier, so that a connection can later be made from the identifier alone.
 * initScanEngine wires everything up: advertisements reach onScanResults, radio changes reach
 * onAdapterState, which starts or stops the scan, and a timer runs bleTasks to withdraw silent
 * devices. `supported` has to be true before initScanEngine is called, otherwise nothing is
 * subscribed.
 */
#include "links/bluvex_communication_interface.h"

#include "base/debug_log.h"
#include "links/bluvex_connection.h"
#include "session/scan_devices_list.h"

namespace ferlo {

BluvexCommunicationInterface::BluvexCommunicationInterface(Clock& clock, BleCentral& central)
    : clock_(clock), central_(central) {}

// alive_ is the last member declared and so the first destroyed: a callback that fires while the
// subscriptions are torn down already finds its token expired.
BluvexCommunicationInterface::~BluvexCommunicationInterface() = default;

void BluvexCommunicationInterface::initScanEngine(ScanDevicesList& scanDevices, Done done) {
    if (!isSupported()) {
        if (done) done();
        return;
    }
    scanDevices_ = &scanDevices;
    // The library's own logging stays off: its lines would drown ours.
    adapterState = central_.radioState();
    std::weak_ptr<int> alive = alive_;
    // Subscribed before the scan starts, because restartScan does nothing while scanSubscription
    // is empty.
    scanSubscription = central_.subscribeAdvertisements(
        [this, alive](const BleAdvertisement& advertisement) {
            if (!alive.expired()) onScanResults({advertisement});
        },
        [](const std::string&) { logLine("BluvexCommunicationInterface - ERROR in scanStream"); }, [] {});
    // A radio that is already on must be handled here, since onAdapterState ignores a report that
    // repeats the stored state.
    if (adapterState == BleRadioState::on) restartScan();
    adapterSubscription_ = central_.subscribeRadioState([this, alive](BleRadioState state) {
        if (!alive.expired()) onAdapterState(state);
    });
    bleTasks();
    taskTimer_ = clock_.startPeriodic(kTaskInterval, [this] { bleTasks(); });
    if (done) done();
}

void BluvexCommunicationInterface::restartScan() {
    if (!isSupported() || !scanSubscription) return;
    central_.startScan([](const std::string& error) {
        if (!error.empty()) logLine("BluvexCommunicationInterface - startScan ERROR: " + error);
    });
}

void BluvexCommunicationInterface::stopScan() {
    central_.stopScan([](const std::string& error) {
        if (!error.empty()) logLine("BluvexCommunicationInterface - stopScan ERROR: " + error);
    });
}

// Only a change to or from `on` touches the scan; a change between two other states is just stored
// and announced. Listeners run after the new state is stored, so isActive already answers for it.
void BluvexCommunicationInterface::onAdapterState(BleRadioState state) {
    logLine("BluvexCommunicationInterface - bleState: " + bleRadioStateName(state));
    if (state == adapterState) return;
    if (state == BleRadioState::on) {
        logLine("BluvexCommunicationInterface - START SCAN:");
        restartScan();
    } else if (adapterState == BleRadioState::on) {
        logLine("BluvexCommunicationInterface - STOP SCAN:");
        stopScan();
    }
    adapterState = state;
    notifyListeners();
}

void BluvexCommunicationInterface::onScanResults(const std::vector<BleAdvertisement>& results) {
    for (const auto& result : results) {
        const auto& data = result.manufacturerData;
        const bool hasService = ble::listsService(result.serviceUuids);
        const bool formA = hasService && data.size() == 6;
        const bool formB = result.serviceUuids.empty() && data.size() == 8 && data[0] == 0xFF && data[1] == 0xFF;
        // Other peripherals share the batch; they are passed over, not the batch.
        if (!formA && !formB) continue;

        // Both forms give the same identifier: the 6 bytes A3 C7 1B F4 A2 E1, or those bytes after
        // FF FF, become "A3:C7:1B:F4:A2:E1".
        const auto mac = ble::physicalIdFromManufacturerData(data);
        bool known = false;
        // A known identifier gets the latest address in place, so a repeated advertisement does
        // not lengthen the list.
        for (auto& entry : bleDevicesMemory) {
            if (entry.mac == mac) {
                entry.device = result.address;
                known = true;
            }
        }
        if (!known) bleDevicesMemory.push_back(BLEDeviceCache{result.address, mac});

        if (scanDevices_ == nullptr) continue;
        if (scanDevices_->hasDevice(mac, *this)) {
            scanDevices_->updateDevice(mac, *this);
        } else {
            GeneralDeviceScanData entry;
            entry.name = formA ? result.localName : result.platformName;
            entry.physicalID = mac;
            scanDevices_->addDevice(std::move(entry), *this, result.address);
        }
    }
}

// With a check every 5 s and a limit of 30 s, a silent device goes about 30 to 35 s after it was
// last heard.
void BluvexCommunicationInterface::bleTasks() {
    if (scanDevices_ == nullptr) return;
    ble::removeObsoleteDevices(*scanDevices_, *this, clock_.now(), deviceUse_,
                               "Bluvex SCAN, found an obsolete device: ");
}

std::string BluvexCommunicationInterface::deviceFor(const std::string& mac) const {
    for (auto it = bleDevicesMemory.rbegin(); it != bleDevicesMemory.rend(); ++it) {
        if (it->mac == mac) return it->device;
    }
    return "";
}

std::unique_ptr<Connection> BluvexCommunicationInterface::createConnection(
    const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
    Connection::GetPhysicalID getPhysicalID, const std::string&, Connection::Notification onChange,
    Connection::Notification onDisconnect, Connection::Notification onConnect) {
    // Looked up before getPhysicalID is moved away below. When nothing was seen the address is "",
    // and the connection's connect then fails.
    const std::string device = getPhysicalID ? deviceFor(getPhysicalID()) : std::string();
    return std::make_unique<BluvexConnection>(context, connectionId, std::move(getNodesSystem),
                                              std::move(getPhysicalID), this, central_, device, std::move(onChange),
                                              std::move(onDisconnect), std::move(onConnect));
}

}  // namespace ferlo
