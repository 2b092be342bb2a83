#pragma once

#include "links/serial_port.h"
#include "session/connection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferlo {

// How a write on a serial port ended.
enum class SerialWriteOutcome {
    drained,     // every byte went out
    notDrained,  // the port took the bytes but did not get rid of them in time
    failed,      // the port refused them: it is gone or broken
};

inline constexpr Millis kSerialPollStep = 20;
inline constexpr Millis kSerialDrainTimeout = 1000;
// Counted from the last bytes that came in, not from the start of the read.
inline constexpr Millis kSerialReadSilence = 300;
// A probe's answer is a line; bytes that keep coming without a zero are a
// device gone wrong, not an answer: the read gives up past this.
inline constexpr std::size_t kSerialReadLimit = 64 * 1024;

// Writes `text`, one byte per character code (truncated to 8 bits), with a
// zero byte after it unless `avoidFinalChar`, and waits in 20 ms steps for
// the port's output queue to empty. `done(true)` once it did within 1000 ms.
// `done` may be called before this returns.
void serialWriteNonBlocking(Clock& clock, std::shared_ptr<SerialPort> port, const std::string& text,
                            bool avoidFinalChar, std::function<void(bool ok)> done);
// The same, telling a port that failed from one that was only slow.
void serialWrite(Clock& clock, std::shared_ptr<SerialPort> port, const std::string& text, bool avoidFinalChar,
                 std::function<void(SerialWriteOutcome outcome)> done);

// Collects what arrives until a zero byte has come (everything received is
// kept, the zero and anything after it included) or 300 ms passed without a
// byte. `done` gets the text, "" when no zero byte came.
void serialReadNonBlocking(Clock& clock, std::shared_ptr<SerialPort> port, std::function<void(std::string text)> done);
// The same; none when the port failed while reading.
void serialRead(Clock& clock, std::shared_ptr<SerialPort> port,
                std::function<void(std::optional<std::string> text)> done);

// A device over a serial port. The connection ID is the port name.
//
// A device that goes silent is noticed by the exchange's answer time-out;
// a port that fails (the adapter pulled out) closes the connection at once.
class IoxSerialConnection final : public Connection {
public:
    static constexpr int kAtomicPacketSize = 100;

    IoxSerialConnection(ConnectionContext context, std::string connectionId, std::shared_ptr<SerialPortList> ports,
                        GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                        CommunicationInterface* communicationInterface, Notification onChange = {},
                        Notification onDisconnect = {}, Notification onConnect = {});
    ~IoxSerialConnection() override;

    void connect(Notification done) override;
    void closeConnection(Notification done) override;
    int getAtomicPacketSize() const override { return kAtomicPacketSize; }

    const std::string portName;

protected:
    void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) override;

private:
    void releasePort();

    std::shared_ptr<SerialPortList> ports_;
    std::shared_ptr<SerialPort> port_;
};

}  // namespace ferlo
