/*
 * Decides from a packet's service UUIDs and manufacturer data whether it comes from one of the
 * devices, derives the physical ID from the same data, and ages out scan entries a link no longer
 * hears. The text and byte helpers keep no state; only removeObsoleteDevices() changes anything,
 * namely the scan list it is given.
 */
#include "links/ble_rules.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "session/communication_interface.h"
#include "session/scan_devices_list.h"

#include <algorithm>

namespace ferlo {

std::string bleRadioStateName(BleRadioState state) {
    switch (state) {
        case BleRadioState::on:
            return "on";
        case BleRadioState::off:
            return "off";
        case BleRadioState::other:
            break;
    }
    return "other";
}

namespace ble {

// Turns "{12ab-cd}" into "12AB-CD"; dashes stay. listsService() compares the result directly, so
// kServiceUuid has to be in this form too.
std::string normaliseUuid(const std::string& uuid) {
    std::string result;
    result.reserve(uuid.size());
    for (const char c : uuid) {
        if (c == '{' || c == '}') continue;
        result.push_back(asciiToUpper(c));
    }
    return result;
}

bool listsService(const std::vector<std::string>& serviceUuids) {
    return std::any_of(serviceUuids.begin(), serviceUuids.end(),
                       [](const std::string& uuid) { return normaliseUuid(uuid) == kServiceUuid; });
}

namespace {

bool isFormB(const std::vector<std::uint8_t>& data) { return data.size() == 8 && data[0] == 0xFF && data[1] == 0xFF; }

}  // namespace

// A non-empty UUID list decides alone, even against matching data. Without UUIDs only the 8-byte
// form counts; the bare 6-byte form that addressBytes() accepts is not enough.
bool isDeviceAdvertisement(const std::vector<std::string>& serviceUuids, const std::vector<std::uint8_t>& data) {
    if (!serviceUuids.empty()) return listsService(serviceUuids);
    return isFormB(data);
}

std::optional<std::vector<std::uint8_t>> addressBytes(const std::vector<std::uint8_t>& data) {
    if (data.size() == 6) return data;
    // FF FF 01 02 03 04 05 06 yields the six bytes 01 to 06.
    if (isFormB(data)) return std::vector<std::uint8_t>(data.begin() + 2, data.end());
    return std::nullopt;
}

std::string formatPhysicalId(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto byte : bytes) {
        if (!text.empty()) text.push_back(':');
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::string physicalIdFromManufacturerData(const std::vector<std::uint8_t>& data) {
    const auto bytes = addressBytes(data);
    return bytes ? formatPhysicalId(*bytes) : std::string();
}

// With mtu 247 and overhead 3 the size is 244, or 200 under a limit of 200. A limit of 0 or less
// means no cap, and 0 is returned when nothing is left for payload.
int packetSizeForMtu(int mtu, int overhead, int limit) {
    const int size = mtu - overhead;
    if (size <= 0) return 0;
    return limit > 0 ? std::min(size, limit) : size;
}

std::string addressKey(const std::string& address) {
    std::string key;
    for (const char c : address) {
        if (c != ':') key.push_back(asciiToUpper(c));
    }
    return key;
}

void removeObsoleteDevices(ScanDevicesList& scanDevices, CommunicationInterface& communicationInterface, Millis now,
                           const DeviceUseQuery& deviceUse, const std::string& obsoleteLine) {
    // Collected first: removing changes the list under the loop.
    std::vector<std::string> obsolete;
    std::vector<std::string> inUse;
    for (const auto& entry : scanDevices.entries()) {
        for (const auto& link : entry.protocols) {
            if (link.communicationInterface != &communicationInterface) continue;
            // Without a query every device counts as unused. A use that is neither connected nor
            // none leaves the entry alone: not updated, not removed. An age of exactly
            // kObsoleteAfter is already obsolete.
            const auto use = deviceUse ? deviceUse(entry.physicalID) : DeviceUse::none;
            if (use == DeviceUse::connected) {
                inUse.push_back(entry.physicalID);
            } else if (use == DeviceUse::none && now - link.lastSeen >= kObsoleteAfter) {
                obsolete.push_back(entry.physicalID);
            }
        }
    }
    for (const auto& physicalID : inUse) scanDevices.updateDevice(physicalID, communicationInterface);
    for (const auto& physicalID : obsolete) {
        logLine(obsoleteLine + physicalID);
        scanDevices.removeDevice(physicalID, communicationInterface);
    }
}

}  // namespace ble
}  // namespace ferlo
