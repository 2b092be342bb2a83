/*
 * Follows the Bluetooth radio with a queue of scan starts and stops, and turns advertisements into
 * entries of the shared device list. initScanEngine() has to run first: it stores the list, reads
 * the radio state, subscribes to radio states and advertisements and starts the periodic task.
 * onRadioState() only queues work, and bleTasks() hands it to the library and then clears out
 * obsolete devices. onAdvertisement() collects what is known of an address in devicesCache over
 * several packets and lists the device once nothing is missing. Library errors are logged and go
 * no further.
 */
#include "links/tessel_communication_interface.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "links/tessel_connection.h"
#include "session/scan_devices_list.h"

#include <algorithm>

namespace ferlo {

TesselCommunicationInterface::TesselCommunicationInterface(Clock& clock, BleCentral& central)
    : clock_(clock), central_(central) {}

TesselCommunicationInterface::~TesselCommunicationInterface() = default;

std::string TesselCommunicationInterface::getToggleString() const {
    switch (bleState) {
        case BleRadioState::on:
            return "Turn OFF BT";
        case BleRadioState::off:
            return "Turn ON BT";
        case BleRadioState::other:
            break;
    }
    return "Bluetooth is disabled";
}

void TesselCommunicationInterface::toggleAction() {
    // The outcome arrives as a radio state; a refused switch changes nothing
    // anyone needs to hear about.
    if (bleState == BleRadioState::on) {
        central_.setRadio(false, [](const std::string&) {});
    } else if (bleState == BleRadioState::off) {
        central_.setRadio(true, [](const std::string&) {});
    }
}

// scanStarted is set when the start is queued, not when the library scans, and nothing here clears
// it: it tells that a start was once asked for.
void TesselCommunicationInterface::queueStart() {
    pendingScanOperations.push_back(StartAndStopOperations::start);
    scanStarted = true;
}

void TesselCommunicationInterface::initScanEngine(ScanDevicesList& scanDevices, Done done) {
    scanDevices_ = &scanDevices;
    const auto error = central_.initialise();
    // A failed initialise does not stop the set-up; the subscriptions and the task are still
    // created.
    if (!error.empty()) logLine("TesselCommunicationInterface: ERROR in initialise : " + error);
    bleState = central_.radioState();
    // onRadioState() ignores a state equal to bleState, so a radio that is already on has to have
    // its start queued here.
    if (bleState == BleRadioState::on) queueStart();

    // alive_ is the last member declared and so the first destroyed: the token has expired before
    // the subscriptions are torn down.
    std::weak_ptr<int> alive = alive_;
    radioSubscription_ = central_.subscribeRadioState([this, alive](BleRadioState state) {
        if (!alive.expired()) onRadioState(state);
    });
    scanSubscription_ = central_.subscribeAdvertisements(
        [this, alive](const BleAdvertisement& advertisement) {
            if (!alive.expired()) onAdvertisement(advertisement);
        },
        [](const std::string& streamError) {
            logLine("TesselCommunicationInterface: scanStream ERROR: " + streamError);
        },
        [] { logLine("TesselCommunicationInterface: scanStream DONE."); });
    taskTimer_ = clock_.startPeriodic(kTaskInterval, [this] { bleTasks(); });
    if (done) done();
}

void TesselCommunicationInterface::onRadioState(BleRadioState state) {
    logLine("TesselCommunicationInterface. BleState: " + bleRadioStateName(state));
    if (state == bleState) return;
    bleState = state;
    notifyListeners();
    // Comparing with the last queued operation keeps starts and stops alternating. From an idle
    // queue, on, off, on within one tick gives start, stop, start; three ticks carry them out and
    // the scan ends up started. The state `other` queues nothing.
    if (state == BleRadioState::on) {
        if (pendingScanOperations.empty() || pendingScanOperations.back() != StartAndStopOperations::start) {
            queueStart();
        }
    } else if (state == BleRadioState::off) {
        if (pendingScanOperations.empty()) {
            // With nothing queued, a stop makes sense only after an earlier start; a radio going
            // from `other` to `off` before any start queues nothing.
            if (scanStarted) pendingScanOperations.push_back(StartAndStopOperations::stop);
        } else if (pendingScanOperations.back() != StartAndStopOperations::stop) {
            pendingScanOperations.push_back(StartAndStopOperations::stop);
        }
    }
}

void TesselCommunicationInterface::bleTasks() {
    if (!pendingScanOperations.empty()) {
        // Taken off the queue before the library answers, so an operation that fails is logged and
        // not tried again.
        const auto operation = pendingScanOperations.front();
        pendingScanOperations.pop_front();
        if (operation == StartAndStopOperations::start) {
            logLine("TesselCommunicationInterface: start scanning!");
            central_.startScan([](const std::string& error) {
                if (!error.empty()) logLine("TesselCommunicationInterface: ERROR in start scanning : " + error);
            });
        } else {
            logLine("TesselCommunicationInterface: stop scanning!");
            central_.stopScan([](const std::string& error) {
                if (!error.empty()) logLine("TesselCommunicationInterface: ERROR in stop scanning : " + error);
            });
        }
    }
    if (scanDevices_ != nullptr) {
        ble::removeObsoleteDevices(*scanDevices_, *this, clock_.now(), deviceUse_,
                                   "BLE_SCAN: found an obsolete device: ");
    }
}

void TesselCommunicationInterface::onAdvertisement(const BleAdvertisement& advertisement) {
    // Upper-casing makes "aa:01" and "AA:01" share one cache entry.
    const std::string address = toUpper(advertisement.address);
    auto entry = std::find_if(devicesCache.begin(), devicesCache.end(),
                              [&](const DevicesCache& cached) { return cached.address == address; });
    if (entry == devicesCache.end()) {
        // Only an unknown address has to pass this test. Later packets of a cached address are
        // taken even when they carry a name and nothing else.
        if (!ble::isDeviceAdvertisement(advertisement.serviceUuids, advertisement.manufacturerData)) return;
        // The name in this first packet is not stored, so a device takes at least two packets to
        // be listed.
        devicesCache.push_back(DevicesCache{address, "", ""});
        // push_back may move the vector's storage, which would leave the old iterator dangling.
        entry = devicesCache.end() - 1;
    } else if (!advertisement.localName.empty()) {
        // The name comes with a later packet (typically the scan response) of
        // an address already recognised.
        entry->name = advertisement.localName;
    }
    const auto physicalID = ble::physicalIdFromManufacturerData(advertisement.manufacturerData);
    // A packet without an identifier leaves the one already known in place.
    if (!physicalID.empty()) entry->macAddress = physicalID;

    if (scanDevices_ == nullptr || entry->macAddress.empty() || entry->name.empty()) return;
    // The list is searched by physical identifier, while the address goes along as the connection
    // ID. Cache entries are not erased here, so a device dropped from the list comes back with its
    // next packet.
    if (scanDevices_->hasDevice(entry->macAddress, *this)) {
        scanDevices_->updateDevice(entry->macAddress, *this);
    } else {
        GeneralDeviceScanData data;
        data.name = entry->name;
        data.physicalID = entry->macAddress;
        // Copied: addDevice notifies, and a listener may reach this cache.
        const std::string connectionId = entry->address;
        scanDevices_->addDevice(std::move(data), *this, connectionId);
    }
}

std::unique_ptr<Connection> TesselCommunicationInterface::createConnection(
    const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
    Connection::GetPhysicalID getPhysicalID, const std::string&, Connection::Notification onChange,
    Connection::Notification onDisconnect, Connection::Notification onConnect) {
    return std::make_unique<TesselConnection>(context, connectionId, std::move(getNodesSystem),
                                              std::move(getPhysicalID), this, central_, std::move(onChange),
                                              std::move(onDisconnect), std::move(onConnect));
}

}  // namespace ferlo
