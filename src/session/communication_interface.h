#pragma once

#include <string>

namespace ferlo {

// One way of reaching devices (TCP/IP, serial, BLE). A connection keeps the
// interface that made it and refuses to exchange over one this platform cannot
// run.
class CommunicationInterface {
public:
    virtual ~CommunicationInterface() = default;

    virtual bool isSupported() const = 0;
    // Text describing the interface, for logs.
    virtual std::string getDescription() const = 0;
};

}  // namespace ferlo
