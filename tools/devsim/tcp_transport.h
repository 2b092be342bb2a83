#pragma once

#include "devsim/simulator_stream.h"

#include <QTcpServer>

#include <map>
#include <memory>
#include <string>

class QTcpSocket;

namespace ferlo {

class Clock;
class DeviceEndpoint;

// The protocol over TCP: every client that connects gets its own stream to
// the one device, as a device with several open sockets would.
class TcpTransport {
public:
    TcpTransport(Clock& clock, DeviceEndpoint& device, StreamKnobs knobs);
    ~TcpTransport();

    // False with `error` set when the address can't be listened on.
    bool listen(const std::string& host, int port, std::string& error);
    std::string listeningAddress() const;

private:
    void accept();
    void forget(QTcpSocket* socket);

    Clock& clock_;
    DeviceEndpoint& device_;
    StreamKnobs knobs_;
    QTcpServer server_;
    std::map<QTcpSocket*, std::unique_ptr<SimulatorStream>> clients_;
};

}  // namespace ferlo
