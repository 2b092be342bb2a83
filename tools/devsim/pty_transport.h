#pragma once

#include "devsim/simulator_stream.h"

#include <memory>
#include <string>

class QSocketNotifier;

namespace ferlo {

class Clock;
class DeviceEndpoint;

// The protocol over a pseudo-terminal, standing in for a USB serial adapter:
// the device serves the master side, and a symbolic link at the path the
// user chose leads to the slave, which the application opens like any
// serial port. The link goes with the transport.
class PtyTransport {
public:
    PtyTransport(Clock& clock, DeviceEndpoint& device, StreamKnobs knobs);
    ~PtyTransport();
    PtyTransport(const PtyTransport&) = delete;
    PtyTransport& operator=(const PtyTransport&) = delete;

    // False with `error` set when no pseudo-terminal could be had or `linkPath`
    // is taken (an existing file is never replaced).
    bool open(const std::string& linkPath, std::string& error);
    // The slave's own name ("/dev/pts/7").
    const std::string& slaveName() const { return slaveName_; }

private:
    void readMaster();
    void send(std::string_view bytes);
    void flushOutput();

    Clock& clock_;
    DeviceEndpoint& device_;
    StreamKnobs knobs_;
    int master_ = -1;
    // Held open so the master never sees a hang-up between two clients.
    int slave_ = -1;
    std::string slaveName_;
    std::string linkPath_;
    std::string output_;  // answer bytes the pty had no room for yet
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    std::unique_ptr<SimulatorStream> stream_;
};

}  // namespace ferlo
