#pragma once

#include "session/physical_id.h"  // the identifier every link derives

#include <optional>
#include <string>
#include <vector>

namespace ferlo {


// "host:port" split where the link splits it: exactly one ":" and a port
// number of 0 to 65535 after it. None otherwise.
struct HostAndPort {
    std::string host;
    int port = -1;
};
std::optional<HostAndPort> splitHostAndPort(const std::string& address);

}  // namespace ferlo

namespace ferlo {

// The addresses with every IPv4 one first, each group in its own order. The
// link uses the first address and its "ip:port" texts have room for one ":"
// only, so an IPv4 address is the one that works.
std::vector<std::string> orderIpv4First(std::vector<std::string> addresses);

}  // namespace ferlo
