#pragma once

#include "links/serial_port.h"

#include <memory>
#include <string>
#include <vector>

namespace ferlo {

// The machine's serial ports through QSerialPortInfo. A port counts as USB
// when it reports a USB vendor identifier.
//
// `onlyTheseUsbPortsForTestsAndDemos` are device paths (a pseudo-terminal
// from the simulator), treated as USB adapters, so the whole link can run
// without hardware. When given, they are the only ports listed: the link
// probes what it lists, and a test or a demo must not write to the machine's
// own ports. Never set in a normal run.
class QtSerialPortList final : public SerialPortList {
public:
    explicit QtSerialPortList(std::vector<std::string> onlyTheseUsbPortsForTestsAndDemos = {});

    std::vector<std::string> availablePorts() override;
    std::shared_ptr<SerialPort> portByName(const std::string& name) override;

private:
    std::vector<std::string> givenPorts_;
};

}  // namespace ferlo
