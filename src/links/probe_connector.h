#pragma once

#include "base/clock.h"

#include <functional>
#include <string>

namespace ferlo {

enum class ProbeOutcome {
    reachable,    // the connect succeeded (the socket is already gone again)
    unreachable,  // refused, failed or timed out
    notStarted,   // the connect could not even be started
};

// The short TCP connect that tells whether a known device still answers at
// its address. No data is exchanged.
class ProbeConnector {
public:
    using Done = std::function<void(ProbeOutcome outcome)>;

    virtual ~ProbeConnector() = default;
    // `done` exactly once, on the event loop, never from inside this call.
    virtual void probe(const std::string& ip, int port, Millis timeout, Done done) = 0;
};

}  // namespace ferlo
