#pragma once

#include "links/serial_port.h"

#include <memory>
#include <string>
#include <vector>

namespace ferlo {

// The machine's serial ports through QSerialPortInfo. A port counts as USB
// when it reports a USB vendor identifier.
//
// `extraUsbPortsForTestsAndDemosOnly` are device paths (a pseudo-terminal
// from the simulator) listed after the system's ports and treated as USB
// adapters, so the whole link can run without hardware. Never set in a
// normal run.
class QtSerialPortList final : public SerialPortList {
public:
    explicit QtSerialPortList(std::vector<std::string> extraUsbPortsForTestsAndDemosOnly = {});

    std::vector<std::string> availablePorts() override;
    std::shared_ptr<SerialPort> portByName(const std::string& name) override;

private:
    std::vector<std::string> extraUsbPorts_;
};

}  // namespace ferlo
