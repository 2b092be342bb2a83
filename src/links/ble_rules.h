#pragma once

#include "base/clock.h"
#include "links/ble_central.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class CommunicationInterface;
class ScanDevicesList;

// What every BLE back-end shares: the devices' service, how an advertisement
// is recognised and turned into a physical identifier, how long a silent
// device stays listed and how big a packet may be.
namespace ble {

inline constexpr const char* kServiceUuid = "6E400001-B5A3-F393-E0A9-E50E24DCCA9E";
inline constexpr const char* kWriteCharacteristicUuid = "6E400002-B5A3-F393-E0A9-E50E24DCCA9E";
inline constexpr const char* kNotifyCharacteristicUuid = "6E400003-B5A3-F393-E0A9-E50E24DCCA9E";

// A device that has not advertised for this long has left.
inline constexpr Millis kObsoleteAfter = 30000;

// Upper case, without the braces some libraries put around UUIDs.
std::string normaliseUuid(const std::string& uuid);
bool listsService(const std::vector<std::string>& serviceUuids);

// Form A: the device's service advertised and exactly 6 bytes of
// manufacturer data, which are the address (the company identifier field
// carries its first two bytes). Form B: no service advertised and 8 bytes,
// company identifier 0xFFFF and then the address.
bool isDeviceAdvertisement(const std::vector<std::string>& serviceUuids, const std::vector<std::uint8_t>& data);

// The six address bytes out of manufacturer data of 6 bytes, or of 8 bytes
// starting 0xFF 0xFF; none for anything else.
std::optional<std::vector<std::uint8_t>> addressBytes(const std::vector<std::uint8_t>& data);

// "A3:C7:1B:F4:A2:E1".
std::string formatPhysicalId(const std::vector<std::uint8_t>& bytes);

// The physical identifier carried by manufacturer data, "" when none.
std::string physicalIdFromManufacturerData(const std::vector<std::uint8_t>& data);

// The largest packet a link may write for this MTU: the MTU less `overhead`,
// at most `limit` (none when 0); 0 when nothing fits.
int packetSizeForMtu(int mtu, int overhead, int limit);

// Upper case without ":": how two spellings of one address are compared.
std::string addressKey(const std::string& address);

// How a back-end sees a device of the device set.
enum class DeviceUse { none, loading, connected };
using DeviceUseQuery = std::function<DeviceUse(const std::string& physicalID)>;

// Withdraws this interface's links of devices silent for kObsoleteAfter or
// longer. A device in use through the interface does not advertise: a
// connected one has its link refreshed, a loading one is left alone. Writes
// `obsoleteLine` followed by the identifier for each device withdrawn.
void removeObsoleteDevices(ScanDevicesList& scanDevices, CommunicationInterface& communicationInterface, Millis now,
                           const DeviceUseQuery& deviceUse, const std::string& obsoleteLine);

}  // namespace ble
}  // namespace ferlo
