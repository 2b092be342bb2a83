#include "links/device_identifier.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ferlo {

std::optional<std::string> physicalIdFromDeviceId(const std::string& deviceId) {
    constexpr std::size_t kDigits = 12;
    std::string digits;
    for (char c : deviceId) {
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0)
            digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (digits.size() < kDigits) return std::nullopt;
    digits.erase(0, digits.size() - kDigits);
    std::string id;
    for (std::size_t i = 0; i < kDigits; i += 2) {
        if (!id.empty()) id.push_back(':');
        id.append(digits, i, 2);
    }
    return id;
}

std::optional<HostAndPort> splitHostAndPort(const std::string& address) {
    const auto colon = address.find(':');
    if (colon == std::string::npos || address.find(':', colon + 1) != std::string::npos) return std::nullopt;
    const std::string portText = address.substr(colon + 1);
    int port = -1;
    const char* end = portText.data() + portText.size();
    const auto [ptr, error] = std::from_chars(portText.data(), end, port);
    // A port the socket would silently cut to 16 bits must not reach it: that
    // would be a connect to some other port.
    if (portText.empty() || error != std::errc() || ptr != end || port < 0 || port > 65535) return std::nullopt;
    return HostAndPort{address.substr(0, colon), port};
}

}  // namespace ferlo

namespace ferlo {

std::vector<std::string> orderIpv4First(std::vector<std::string> addresses) {
    std::stable_partition(addresses.begin(), addresses.end(),
                          [](const std::string& address) { return address.find(':') == std::string::npos; });
    return addresses;
}

}  // namespace ferlo
