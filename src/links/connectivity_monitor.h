#pragma once

#include <functional>

namespace ferlo {

// Tells when the machine's network changed (an interface came or went), so
// that discovery can start afresh.
class ConnectivityMonitor {
public:
    using Changed = std::function<void()>;

    virtual ~ConnectivityMonitor() = default;
    // False when this platform cannot watch its network; `changed` is then
    // never called.
    virtual bool start(Changed changed) = 0;
};

}  // namespace ferlo
