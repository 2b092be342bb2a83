#include "links/device_identifier.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ferlo {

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
