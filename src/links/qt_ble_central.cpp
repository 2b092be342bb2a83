/*
 * Bridges the abstract BLE central to Qt's Bluetooth objects. Signal connections made in
 * initialise(), connect() and openService() turn Qt signals into calls on handlers kept in one
 * shared listener table, and addListener() hands out subscriptions that take those handlers out
 * again. The usual order is initialise(), a scan that has seen the device, connect(),
 * discoverCharacteristics(), then subscribeCharacteristic() and write(), since each later step
 * relies on what the earlier one stored or opened. Calls that cannot go ahead report an error
 * text, and an empty text means success or that the request was handed over.
 */
#include "links/qt_ble_central.h"

#include "links/ble_rules.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>

namespace ferlo {

// One device that connect() was called for. The service is declared after the controller that
// created it, so it is destroyed first; keep that order.
struct QtBleCentral::Peripheral {
    std::string address;
    std::unique_ptr<QLowEnergyController> controller;
    std::unique_ptr<QLowEnergyService> service;
};

// The handlers behind the subscriptions, one map per kind of event. The table is shared so that
// signal handlers can hold it by themselves, while a subscription holds it weakly and may outlive
// the central.
struct QtBleCentral::Listeners {
    struct Advertisements {
        std::function<void(const BleAdvertisement&)> onAdvertisement;
        std::function<void(const std::string&)> onError;
        std::function<void()> onDone;
    };
    struct Links {
        std::string address;
        std::function<void(bool)> onEvent;
        std::function<void(const std::string&)> onError;
    };
    struct Mtus {
        std::string address;
        std::function<void(int)> onMtu;
    };
    // One counter numbers the entries of all five maps. An id is not handed out again after its
    // entry is erased, so a late cancellation cannot remove somebody else's handler.
    std::uint64_t next = 0;
    std::map<std::uint64_t, std::function<void(BleRadioState)>> radio;
    std::map<std::uint64_t, Advertisements> advertisements;
    std::map<std::uint64_t, Links> links;
    std::map<std::uint64_t, Mtus> mtus;
    std::map<std::uint64_t, std::function<void(const BleNotification&)>> values;
};

namespace {

// A subscription whose end is its destruction: dropping the object runs the stored function, which
// takes the handler out of its map.
class Cancel final : public BleSubscription {
public:
    explicit Cancel(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Cancel() override { cancel_(); }

private:
    std::function<void()> cancel_;
};

// Connectable and both discoverable modes count as on; just the powered-off mode is off.
BleRadioState stateOf(QBluetoothLocalDevice::HostMode mode) {
    return mode == QBluetoothLocalDevice::HostPoweredOff ? BleRadioState::off : BleRadioState::on;
}

std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

// The pointer to member picks the map, so one body serves the five kinds of listener. The value is
// stored under a fresh id, and the returned object remembers map and id for the removal.
template <typename Value>
std::unique_ptr<BleSubscription> QtBleCentral::addListener(std::map<std::uint64_t, Value> Listeners::*member,
                                                           Value value) {
    const auto id = listeners_->next++;
    ((*listeners_).*member).emplace(id, std::move(value));
    // Weak, so that a subscription dropped after the central has gone finds nothing to lock and
    // does nothing. A strong pointer here would keep the handlers alive for as long as the
    // subscription.
    std::weak_ptr<Listeners> weak = listeners_;
    return std::make_unique<Cancel>([weak, member, id] {
        if (auto held = weak.lock()) ((*held).*member).erase(id);
    });
}

QtBleCentral::QtBleCentral() : listeners_(std::make_shared<Listeners>()) {}

// Defined here because the header merely declares Peripheral, Listeners and the Qt classes, and
// the owning pointers need the complete types to delete them.
QtBleCentral::~QtBleCentral() = default;

// Creates the adapter and scan objects and wires their signals, which the scan and radio calls
// then rely on. The wiring happens even without a usable adapter; the returned text is what tells
// the caller.
std::string QtBleCentral::initialise() {
    local_ = std::make_unique<QBluetoothLocalDevice>();
    agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
    // Scans until told to stop: the links decide when.
    agent_->setLowEnergyDiscoveryTimeout(0);
    auto listeners = listeners_;
    QObject::connect(local_.get(), &QBluetoothLocalDevice::hostModeStateChanged, local_.get(),
                     [listeners](QBluetoothLocalDevice::HostMode mode) {
                         // The handlers are called from a copy because one of them may add or drop
                         // a subscription, which would change the map under the loop. One dropped
                         // during the round still gets the current event. The other signal
                         // handlers below copy for the same reason.
                         const auto handlers = listeners->radio;
                         for (const auto& [id, handler] : handlers) handler(stateOf(mode));
                     });
    // Serves both first sightings and updates, so a listener hears of the same address repeatedly,
    // each time with what Qt knows by then.
    const auto onDevice = [this, listeners](const QBluetoothDeviceInfo& info) {
        BleAdvertisement advertisement;
        advertisement.address = text(info.address().toString());
        advertisement.localName = text(info.name());
        advertisement.platformName = advertisement.localName;
        for (const auto& uuid : info.serviceUuids()) advertisement.serviceUuids.push_back(text(uuid.toString()));
        // Given back as the air carries it: company identifier, low byte first, then the data.
        const auto ids = info.manufacturerIds();
        // Only the first identifier's data is passed on. Identifier 0x1234 with data AA BB becomes
        // 34 12 AA BB; without an identifier the field stays as it was constructed.
        if (!ids.isEmpty()) {
            const auto id = ids.first();
            advertisement.manufacturerData = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
            const QByteArray data = info.manufacturerData(id);
            advertisement.manufacturerData.insert(advertisement.manufacturerData.end(), data.begin(), data.end());
        }
        // connect() needs Qt's whole device record, not just the address, so the latest one is
        // kept. It is stored before the handlers run, which lets a handler connect straight away.
        seen_[advertisement.address] = info;
        const auto handlers = listeners->advertisements;
        for (const auto& [id, handler] : handlers) handler.onAdvertisement(advertisement);
    };
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, agent_.get(), onDevice);
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, agent_.get(),
                     [onDevice](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { onDevice(info); });
    // Errors that come up while a scan is running arrive here and go to the advertisement
    // listeners; startScan() itself reports just what is known right after the start.
    QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, agent_.get(),
                     [this, listeners](QBluetoothDeviceDiscoveryAgent::Error) {
                         const auto error = text(agent_->errorString());
                         const auto handlers = listeners->advertisements;
                         for (const auto& [id, handler] : handlers) handler.onError(error);
                     });
    return local_->isValid() ? "" : "no Bluetooth adapter";
}

BleRadioState QtBleCentral::radioState() const {
    if (!local_ || !local_->isValid()) return BleRadioState::other;
    return stateOf(local_->hostMode());
}

// Success means that the request went to the adapter, not that the mode has changed. The change
// itself shows through hostModeStateChanged and so reaches the radio listeners.
void QtBleCentral::setRadio(bool on, Result done) {
    if (!local_ || !local_->isValid()) {
        done("no Bluetooth adapter");
        return;
    }
    local_->setHostMode(on ? QBluetoothLocalDevice::HostConnectable : QBluetoothLocalDevice::HostPoweredOff);
    done("");
}

std::unique_ptr<BleSubscription> QtBleCentral::subscribeRadioState(std::function<void(BleRadioState)> onState) {
    return addListener(&Listeners::radio, std::move(onState));
}

// The error is read straight after start(), which catches a scan that is refused at once. A later
// failure goes through errorOccurred.
void QtBleCentral::startScan(Result done) {
    if (!agent_) {
        done("not initialised");
        return;
    }
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    done(agent_->error() == QBluetoothDeviceDiscoveryAgent::NoError ? "" : text(agent_->errorString()));
}

void QtBleCentral::stopScan(Result done) {
    if (agent_) agent_->stop();
    done("");
}

std::unique_ptr<BleSubscription> QtBleCentral::subscribeAdvertisements(
    std::function<void(const BleAdvertisement&)> onAdvertisement, std::function<void(const std::string&)> onError,
    std::function<void()> onDone) {
    return addListener(&Listeners::advertisements,
                       (Listeners::Advertisements{std::move(onAdvertisement), std::move(onError), std::move(onDone)}));
}

// Gives null for an address that connect() was never called for. The pointer is borrowed: another
// connect() to the same address replaces the object behind it.
QtBleCentral::Peripheral* QtBleCentral::find(const std::string& address) const {
    const auto it = peripherals_.find(address);
    return it == peripherals_.end() ? nullptr : it->second.get();
}

// An empty result means that the attempt has started. Whether the link comes up is told later to
// the connection listeners, so subscribe to those first.
std::string QtBleCentral::connect(const std::string& address) {
    const auto info = seen_.find(address);
    if (info == seen_.end()) return "address never seen in a scan";
    // A second connect() to an address builds a fresh entry. The former controller and service are
    // destroyed with the old one, and their signal connections end with them.
    auto& slot = peripherals_[address];
    slot = std::make_unique<Peripheral>();
    slot->address = address;
    slot->controller.reset(QLowEnergyController::createCentral(info->second));
    auto* controller = slot->controller.get();
    auto listeners = listeners_;
    // Captures the table and a copy of the address, so the handler does not depend on the map
    // entry. Each listener subscribed for one address and is called for that address alone.
    const auto linkEvent = [listeners, address](bool connected) {
        const auto handlers = listeners->links;
        for (const auto& [id, handler] : handlers) {
            if (handler.address == address) handler.onEvent(connected);
        }
    };
    // Discovery is started before the listeners hear of the link, so one that calls
    // discoverCharacteristics() from its handler can wait for a discovery already under way.
    QObject::connect(controller, &QLowEnergyController::connected, controller, [controller, linkEvent] {
        controller->discoverServices();
        linkEvent(true);
    });
    QObject::connect(controller, &QLowEnergyController::disconnected, controller, [linkEvent] { linkEvent(false); });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, controller,
                     [listeners, address, controller](QLowEnergyController::Error) {
                         const auto error = text(controller->errorString());
                         const auto handlers = listeners->links;
                         for (const auto& [id, handler] : handlers) {
                             if (handler.address == address) handler.onError(error);
                         }
                     });
    QObject::connect(controller, &QLowEnergyController::mtuChanged, controller, [listeners, address](int mtu) {
        const auto handlers = listeners->mtus;
        for (const auto& [id, handler] : handlers) {
            if (handler.address == address) handler.onMtu(mtu);
        }
    });
    controller->connectToDevice();
    return "";
}

// The entry stays in the map; listeners learn of the end through the controller's disconnected
// signal. An unknown address is ignored.
void QtBleCentral::disconnect(const std::string& address) {
    if (auto* peripheral = find(address)) peripheral->controller->disconnectFromDevice();
}

// The controller moves from connected through discovering to discovered while the link stays up,
// so the three states count alike. Testing the first alone would report a lost link as soon as
// discovery began.
bool QtBleCentral::isConnected(const std::string& address) const {
    const auto* peripheral = find(address);
    if (peripheral == nullptr) return false;
    const auto state = peripheral->controller->state();
    return state == QLowEnergyController::ConnectedState || state == QLowEnergyController::DiscoveringState ||
           state == QLowEnergyController::DiscoveredState;
}

std::unique_ptr<BleSubscription> QtBleCentral::subscribeConnectionEvents(
    const std::string& address, std::function<void(bool)> onEvent, std::function<void(const std::string&)> onError) {
    return addListener(&Listeners::links, (Listeners::Links{address, std::move(onEvent), std::move(onError)}));
}

// Sends no request of its own: the answer is the value the controller holds now. Later changes
// come through subscribeMtu().
void QtBleCentral::requestMtu(const std::string& address,
                              std::function<void(std::optional<int>, const std::string&)> done) {
    if (!isConnected(address)) {
        done(std::nullopt, "not connected");
        return;
    }
    done(find(address)->controller->mtu(), "");
}

std::unique_ptr<BleSubscription> QtBleCentral::subscribeMtu(const std::string& address,
                                                            std::function<void(int)> onMtu) {
    return addListener(&Listeners::mtus, (Listeners::Mtus{address, std::move(onMtu)}));
}

// If services are already known the service is opened at once, otherwise when the running
// discovery finishes. The answer is the list of characteristic UUIDs, or an empty list with an
// error text.
void QtBleCentral::discoverCharacteristics(
    const std::string& address, std::function<void(const std::vector<std::string>&, const std::string&)> done) {
    auto* peripheral = find(address);
    if (peripheral == nullptr || !isConnected(address)) {
        done({}, "not connected");
        return;
    }
    auto* controller = peripheral->controller.get();
    if (controller->state() == QLowEnergyController::DiscoveredState) {
        openService(*peripheral, std::move(done));
        return;
    }
    // Service discovery started with the link; the details wait for it.
    auto fired = std::make_shared<bool>(false);
    // The connection stays on the controller after the first signal, so the shared flag keeps a
    // later discovery from answering the same caller again. The address is looked up anew instead
    // of holding a reference to the entry.
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, controller,
                     [this, address, fired, done = std::move(done)] {
                         if (*fired) return;
                         *fired = true;
                         if (auto* found = find(address)) openService(*found, done);
                     });
}

// Replaces any service object opened before, which also ends that object's notifications.
// Characteristics can be looked up in the new one once its details are discovered.
void QtBleCentral::openService(Peripheral& peripheral,
                               std::function<void(const std::vector<std::string>&, const std::string&)> done) {
    peripheral.service.reset(
        peripheral.controller->createServiceObject(QBluetoothUuid(QString::fromLatin1(ble::kServiceUuid))));
    auto* service = peripheral.service.get();
    // Qt gives null when the wanted service was not among those discovered on the device.
    if (service == nullptr) {
        done({}, "service not found");
        return;
    }
    auto listeners = listeners_;
    const std::string address = peripheral.address;
    QObject::connect(service, &QLowEnergyService::characteristicChanged, service,
                     [listeners, address](const QLowEnergyCharacteristic&, const QByteArray& value) {
                         BleNotification event{address, std::vector<int>{}};
                         // The cast matters where char is signed: byte 0xFF must arrive as 255,
                         // not as -1.
                         for (const char byte : value) event.value->push_back(static_cast<unsigned char>(byte));
                         const auto handlers = listeners->values;
                         for (const auto& [id, handler] : handlers) handler(event);
                     });
    // Shared by the two handlers below, so done is called by whichever comes first. An error of a
    // later write or subscription also arrives at the second handler and must not be taken for a
    // failed discovery.
    auto fired = std::make_shared<bool>(false);
    QObject::connect(service, &QLowEnergyService::stateChanged, service,
                     [service, fired, done](QLowEnergyService::ServiceState state) {
                         if (*fired || state != QLowEnergyService::RemoteServiceDiscovered) return;
                         *fired = true;
                         std::vector<std::string> uuids;
                         for (const auto& characteristic : service->characteristics()) {
                             uuids.push_back(text(characteristic.uuid().toString()));
                         }
                         done(uuids, "");
                     });
    QObject::connect(service, &QLowEnergyService::errorOccurred, service,
                     [fired, done](QLowEnergyService::ServiceError) {
                         if (*fired) return;
                         *fired = true;
                         done({}, "service discovery failed");
                     });
    // Started last, with the handlers in place, so that no state change or error goes unheard.
    service->discoverDetails();
}

void QtBleCentral::subscribeCharacteristic(const std::string& address, const std::string& characteristic, Result done) {
    auto* peripheral = find(address);
    if (peripheral == nullptr || !peripheral->service) {
        done("not connected");
        return;
    }
    // The lookup works on details already discovered, so discoverCharacteristics() must have
    // answered first. An unknown characteristic gives an invalid object whose descriptor is
    // invalid too, which is why one check can follow both lookups.
    const auto found = peripheral->service->characteristic(QBluetoothUuid(QString::fromStdString(characteristic)));
    const auto configuration = found.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    if (!found.isValid() || !configuration.isValid()) {
        done("characteristic cannot notify");
        return;
    }
    // Notifications are on once the descriptor is written; a refusal shows as
    // a service error and, to the link, as missing answers.
    peripheral->service->writeDescriptor(configuration, QLowEnergyCharacteristic::CCCDEnableNotification);
    done("");
}

// Not bound to an address: a handler gets the values of every connected device and tells them
// apart by the address in the notification.
std::unique_ptr<BleSubscription> QtBleCentral::subscribeNotifications(
    std::function<void(const BleNotification&)> onValue) {
    return addListener(&Listeners::values, std::move(onValue));
}

void QtBleCentral::write(const std::string& address, const std::string& characteristic,
                         const std::vector<std::uint8_t>& bytes, bool withResponse, Result done) {
    auto* peripheral = find(address);
    if (peripheral == nullptr || !peripheral->service) {
        done("not connected");
        return;
    }
    auto* service = peripheral->service.get();
    const auto target = service->characteristic(QBluetoothUuid(QString::fromStdString(characteristic)));
    if (!target.isValid()) {
        done("no such characteristic");
        return;
    }
    // Makes a copy of the bytes, so the caller's vector need not outlive this call.
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (!withResponse) {
        // Nothing confirms a write without response: handed over is done.
        service->writeCharacteristic(target, data, QLowEnergyService::WriteWithoutResponse);
        done("");
        return;
    }
    // The handler must cut connections whose handles exist only after connect() has returned, so
    // the handles live in shared storage that is filled in below.
    auto fired = std::make_shared<bool>(false);
    auto written = std::make_shared<QMetaObject::Connection>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    const auto finish = [fired, written, failed, done](const std::string& error) {
        if (*fired) return;
        *fired = true;
        // Both connections are cut before done runs. If done starts the next write, that write's
        // signals reach its own handlers and not these.
        QObject::disconnect(*written);
        QObject::disconnect(*failed);
        done(error);
    };
    *written = QObject::connect(service, &QLowEnergyService::characteristicWritten, service,
                                [finish](const QLowEnergyCharacteristic&, const QByteArray&) { finish(""); });
    *failed = QObject::connect(service, &QLowEnergyService::errorOccurred, service,
                               [finish](QLowEnergyService::ServiceError) { finish("write failed"); });
    service->writeCharacteristic(target, data, QLowEnergyService::WriteWithResponse);
}

}  // namespace ferlo
