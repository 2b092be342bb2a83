#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ferlo {

// Host name -> addresses, asynchronously. The link uses only the first
// address, so an implementation puts the one to use first.
class HostResolver {
public:
    using Resolved = std::function<void(const std::vector<std::string>& addresses)>;

    virtual ~HostResolver() = default;
    // `resolved` exactly once, on the event loop; an empty list when the name
    // did not resolve.
    virtual void resolve(const std::string& hostName, Resolved resolved) = 0;
};

}  // namespace ferlo
