/*
 * Lists the machine's serial ports and wraps QSerialPort behind the link's port interface.
 * QtSerialPortList finds a port by name and hands it out closed; open() then sets the line
 * parameters and startReading() passes on what arrives. When ports were given to the constructor,
 * both listing and lookup keep to those.
 */
#include "links/qt_serial_platform.h"

#include <QObject>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <filesystem>

namespace ferlo {

namespace {

class QtSerialPort final : public SerialPort {
public:
    QtSerialPort(const QString& name, SerialTransport transport) : transport_(transport) { port_.setPortName(name); }
    ~QtSerialPort() override {
        stopReading();
        if (port_.isOpen()) port_.close();
    }

    SerialTransport transport() const override { return transport_; }
    bool isOpen() const override { return port_.isOpen(); }

    bool open(std::string& error) override {
        port_.setBaudRate(kBaudRate);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!port_.open(QIODevice::ReadWrite)) {
            error = port_.errorString().toStdString();
            return false;
        }
        return true;
    }

    // A closed port gives -1. Otherwise the result is the number of bytes Qt accepted, which may
    // still be queued; bytesToWrite() tells how many are left.
    std::int64_t write(std::string_view bytes) override {
        if (!port_.isOpen()) return -1;
        return port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::int64_t bytesAvailable() const override { return port_.bytesAvailable(); }
    std::int64_t bytesToWrite() const override { return port_.bytesToWrite(); }

    bool read(std::int64_t maxBytes, std::string& bytes) override {
        if (!port_.isOpen()) return false;
        // The string is first made large enough, then cut to what was read: asking for 64 bytes
        // with 10 waiting leaves 10. The clamp keeps a negative count from becoming a huge size.
        bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(maxBytes, 0)));
        const auto n = port_.read(bytes.data(), maxBytes);
        if (n < 0) return false;
        bytes.resize(static_cast<std::size_t>(n));
        return true;
    }

    void close() override {
        stopReading();
        port_.close();
    }

    // Replaces earlier handlers, so one pair is active at a time.
    void startReading(Received received, Failed failed) override {
        stopReading();
        reader_ = std::make_unique<QObject>();
        QObject::connect(&port_, &QSerialPort::readyRead, reader_.get(), [this, received = std::move(received)] {
            const QByteArray bytes = port_.readAll();
            // The view points into a local buffer, so a receiver that wants the bytes after the
            // call must copy them.
            if (!bytes.isEmpty()) received(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        });
        QObject::connect(&port_, &QSerialPort::errorOccurred, reader_.get(),
                         [this, failed = std::move(failed)](QSerialPort::SerialPortError error) {
                             // A time-out only says a wait ended; it is no failure of the port.
                             if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
                             failed(port_.errorString().toStdString());
                         });
    }
    void stopReading() override {
        if (!reader_) return;
        // Cutting the connections stops the handlers at once, even though the context object
        // itself is deleted later.
        QObject::disconnect(&port_, nullptr, reader_.get(), nullptr);
        // A handler may be the caller: the context goes once the event loop is back.
        reader_.release()->deleteLater();
    }

private:
    QSerialPort port_;
    SerialTransport transport_;
    // Context of the two read connections; null while nobody is reading.
    std::unique_ptr<QObject> reader_;
};

}  // namespace

QtSerialPortList::QtSerialPortList(std::vector<std::string> onlyTheseUsbPortsForTestsAndDemos)
    : givenPorts_(std::move(onlyTheseUsbPortsForTestsAndDemos)) {}

std::vector<std::string> QtSerialPortList::availablePorts() {
    std::vector<std::string> names;
    if (givenPorts_.empty()) {
        for (const auto& info : QSerialPortInfo::availablePorts()) names.push_back(info.portName().toStdString());
        return names;
    }
    // A pseudo-terminal is there as long as its path leads somewhere.
    for (const auto& path : givenPorts_) {
        std::error_code error;
        // The form with an error code does not throw; a path that cannot be checked is left out.
        if (std::filesystem::exists(path, error)) names.push_back(path);
    }
    return names;
}

std::shared_ptr<SerialPort> QtSerialPortList::portByName(const std::string& name) {
    if (!givenPorts_.empty()) {
        // Checks the given names, not whether the path exists now; a missing device shows when
        // open() fails.
        if (std::find(givenPorts_.begin(), givenPorts_.end(), name) == givenPorts_.end()) return nullptr;
        return std::make_shared<QtSerialPort>(QString::fromStdString(name), SerialTransport::usb);
    }
    // Enumerates afresh, so a port unplugged since the last listing gives null.
    for (const auto& info : QSerialPortInfo::availablePorts()) {
        if (info.portName().toStdString() != name) continue;
        const auto transport = info.hasVendorIdentifier() ? SerialTransport::usb : SerialTransport::native;
        return std::make_shared<QtSerialPort>(info.portName(), transport);
    }
    return nullptr;
}

}  // namespace ferlo
