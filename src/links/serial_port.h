#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// How a serial port is attached. Only USB adapters are probed: a native UART
// or a Bluetooth serial profile never carries one of our devices.
enum class SerialTransport { native, usb, bluetooth };

// One serial port by name. Every call returns at once; the waiting is done by
// the callers on the clock, so the event loop keeps running while a port is
// read or written.
class SerialPort {
public:
    using Received = std::function<void(std::string_view bytes)>;
    using Failed = std::function<void(const std::string& error)>;

    // Our devices all talk 115200 baud, no parity, 1 stop bit, no flow control.
    // The data bits are left as the port has them.
    static constexpr std::int32_t kBaudRate = 115200;

    virtual ~SerialPort() = default;

    virtual SerialTransport transport() const = 0;
    virtual bool isOpen() const = 0;
    // Configures the settings above and opens for reading and writing; false
    // with `error` set when the port can't be had.
    virtual bool open(std::string& error) = 0;
    // Hands bytes to the port without waiting: the number accepted, -1 when
    // the port failed.
    virtual std::int64_t write(std::string_view bytes) = 0;
    // Bytes received and not yet read.
    virtual std::int64_t bytesAvailable() const = 0;
    // Bytes accepted and not yet sent out.
    virtual std::int64_t bytesToWrite() const = 0;
    // Up to `maxBytes` of what was received, without waiting; none when the
    // port failed.
    virtual bool read(std::int64_t maxBytes, std::string& bytes) = 0;
    virtual void close() = 0;

    // The reader: from now on every received chunk goes to `received` and a
    // failure of the port to `failed`, until stopReading() or close().
    virtual void startReading(Received received, Failed failed) = 0;
    virtual void stopReading() = 0;
};

// The serial ports of the machine.
class SerialPortList {
public:
    virtual ~SerialPortList() = default;
    // The names as the system lists them, in its order.
    virtual std::vector<std::string> availablePorts() = 0;
    // A handle, not yet open; none when no port has that name.
    virtual std::shared_ptr<SerialPort> portByName(const std::string& name) = 0;
};

}  // namespace ferlo
