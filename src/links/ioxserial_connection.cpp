/*
 * Moves bytes over a serial port without blocking the event loop and runs a device connection on
 * top of it. A write or a read keeps its progress in a shared state object, and a step function
 * reschedules itself on the clock until it calls `done`. IoxSerialConnection sends through
 * serialWrite but does not use serialRead: once open, the port pushes incoming bytes to
 * onNewReceivedData. Closing, reconnecting and destruction all let go of the port through
 * releasePort.
 */
#include "links/ioxserial_connection.h"

#include "base/debug_log.h"
#include "base/text.h"

namespace ferlo {

namespace {

// Progress of one write, kept alive by the callback waiting on the clock. It holds its own copy of
// the bytes and a share of the port, as the caller's may be gone by then; the clock is only
// referenced and must outlive the write.
struct WriteState {
    Clock& clock;
    std::shared_ptr<SerialPort> port;
    std::string bytes;
    std::size_t accepted = 0;
    // Start of the write, never renewed: with 20 ms steps, a check at exactly 1000 ms still waits
    // and one at 1020 ms gives up.
    Millis noted = 0;
    std::function<void(SerialWriteOutcome)> done;
};

// One step of a write. The port may take the text in pieces: if it accepts 100 of 250 bytes and
// then 0, the next step goes on from byte 100. Accepted bytes may still sit in the port's queue,
// so that must be empty too.
void continueWrite(const std::shared_ptr<WriteState>& state) {
    auto& s = *state;
    while (s.accepted < s.bytes.size()) {
        const auto n = s.port->write(std::string_view(s.bytes).substr(s.accepted));
        if (n < 0) {
            s.done(SerialWriteOutcome::failed);
            return;
        }
        if (n == 0) break;
        s.accepted += static_cast<std::size_t>(n);
    }
    const bool allAccepted = s.accepted == s.bytes.size();
    if (allAccepted && s.port->bytesToWrite() == 0) {
        s.done(SerialWriteOutcome::drained);
        return;
    }
    // A port that takes nothing at all must not hold the loop forever: the
    // drain time-out bounds the whole write.
    if (s.clock.now() - s.noted > kSerialDrainTimeout) {
        s.done(SerialWriteOutcome::notDrained);
        return;
    }
    s.clock.callLater(kSerialPollStep, [state] { continueWrite(state); });
}

struct ReadState {
    Clock& clock;
    std::shared_ptr<SerialPort> port;
    std::string collected;
    bool zeroSeen = false;
    // Time of the last bytes, or of the start while none have come. Each chunk renews it, so a
    // slow answer may take longer than kSerialReadSilence in all.
    Millis noted = 0;
    std::function<void(std::optional<std::string>)> done;
};

void continueRead(const std::shared_ptr<ReadState>& state) {
    auto& s = *state;
    // The zero is acted on one step after its chunk was read, with no further reading in between.
    // Silence without a zero drops what was collected and gives an empty text.
    if (s.zeroSeen || s.clock.now() - s.noted >= kSerialReadSilence) {
        s.done(s.zeroSeen ? s.collected : std::string());
        return;
    }
    if (const auto waiting = s.port->bytesAvailable(); waiting > 0) {
        std::string bytes;
        if (!s.port->read(waiting, bytes)) {
            s.done(std::nullopt);
            return;
        }
        if (bytes.find('\0') != std::string::npos) s.zeroSeen = true;
        s.collected += bytes;
        s.noted = s.clock.now();
        // A zero already seen lifts the limit. Without one, 65536 bytes are still accepted and
        // 65537 are not.
        if (!s.zeroSeen && s.collected.size() > kSerialReadLimit) {
            logLine("IoxSerialConnection - ERROR: more than " + std::to_string(kSerialReadLimit) +
                    " bytes without an end, giving up the read.");
            s.done(std::string());
            return;
        }
    }
    s.clock.callLater(kSerialPollStep, [state] { continueRead(state); });
}

}  // namespace

void serialWrite(Clock& clock, std::shared_ptr<SerialPort> port, const std::string& text, bool avoidFinalChar,
                 std::function<void(SerialWriteOutcome outcome)> done) {
    // The texts hold one byte per character already: nothing to truncate.
    auto state =
        std::make_shared<WriteState>(WriteState{clock, std::move(port), text, 0, clock.now(), std::move(done)});
    if (!avoidFinalChar) state->bytes.push_back('\0');
    if (!state->port) {
        state->done(SerialWriteOutcome::failed);
        return;
    }
    continueWrite(state);
}

void serialWriteNonBlocking(Clock& clock, std::shared_ptr<SerialPort> port, const std::string& text,
                            bool avoidFinalChar, std::function<void(bool ok)> done) {
    serialWrite(clock, std::move(port), text, avoidFinalChar,
                [done = std::move(done)](SerialWriteOutcome outcome) { done(outcome == SerialWriteOutcome::drained); });
}

void serialRead(Clock& clock, std::shared_ptr<SerialPort> port,
                std::function<void(std::optional<std::string> text)> done) {
    if (!port) {
        done(std::nullopt);
        return;
    }
    auto state =
        std::make_shared<ReadState>(ReadState{clock, std::move(port), {}, false, clock.now(), std::move(done)});
    continueRead(state);
}

void serialReadNonBlocking(Clock& clock, std::shared_ptr<SerialPort> port, std::function<void(std::string text)> done) {
    serialRead(clock, std::move(port),
               [done = std::move(done)](std::optional<std::string> text) { done(text.value_or(std::string())); });
}

IoxSerialConnection::IoxSerialConnection(ConnectionContext context, std::string connectionIdText,
                                         std::shared_ptr<SerialPortList> ports, GetNodesSystem getNodesSystem,
                                         GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface,
                                         Notification onChange, Notification onDisconnect, Notification onConnect)
    : Connection(context, connectionIdText, std::move(getNodesSystem), std::move(getPhysicalID), communicationInterface,
                 std::move(onChange), std::move(onDisconnect), std::move(onConnect)),
      portName(std::move(connectionIdText)),
      ports_(std::move(ports)) {
    logLine("IoxSerialConnection: created connection with COM: " + toASCIIString(portName));
}

IoxSerialConnection::~IoxSerialConnection() { releasePort(); }

void IoxSerialConnection::releasePort() {
    if (!port_) return;
    // The reader's handlers point at this connection.
    port_->stopReading();
    if (port_->isOpen()) port_->close();
    // We may be inside one of the port's own signals (a received chunk that
    // ended the connection, a port error): it goes once they have returned.
    clock().callLater(0, [port = std::move(port_)] {});
    port_.reset();
}

// `done` does not mean success: a failed attempt hands it to closeConnection, so the caller has to
// look at connectionState.
void IoxSerialConnection::connect(Notification done) {
    if (portName.empty()) {
        closeConnection(std::move(done));
        return;
    }
    connectionState = ConnectionCondition::connecting;
    // When callGuarded returns false, connect ends here without touching a member again and
    // without calling `done`.
    if (!callGuarded(onChange)) return;

    std::string error;
    releasePort();
    port_ = ports_ ? ports_->portByName(portName) : nullptr;
    if (!port_ || !port_->open(error)) {
        logLine("IoxSerialConnection - connect: error in serial connection");
        closeConnection(std::move(done));
        return;
    }
    auto alive = lifetimeToken();
    // Reading starts before the connection is announced, so an answer to something sent from
    // onConnect finds its handler in place.
    port_->startReading(
        [this, alive](std::string_view bytes) {
            if (!alive.expired()) onNewReceivedData(bytes);
        },
        [this, alive](const std::string& streamError) {
            if (alive.expired()) return;
            logLine("IoxSerialConnection - rxStream ERROR: " + toASCIIString(streamError));
            closeConnection({});
        });
    connectionState = ConnectionCondition::connected;
    if (!callGuarded(onChange) || !callGuarded(onConnect)) return;
    if (done) done();
}

// The port is let go before the closing is reported. When reportClosed returns false, `done` is
// not called.
void IoxSerialConnection::closeConnection(Notification done) {
    releasePort();
    if (!reportClosed()) return;
    if (done) done();
}

// `done` tells only how the sending went; the answer comes in through onNewReceivedData. A port
// that is merely slow gives false and leaves the connection open, while a failed one closes it
// first.
void IoxSerialConnection::atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) {
    if (portName.empty() || !port_) {
        closeConnection([done] { done(false); });
        return;
    }
    auto alive = lifetimeToken();
    // The message carries its terminating zero already.
    serialWrite(clock(), port_, bytes, true, [this, alive, done = std::move(done)](SerialWriteOutcome outcome) {
        if (alive.expired()) return;
        if (outcome == SerialWriteOutcome::failed) {
            logLine("IoxSerialConnection: ERROR in atomicWriteAndWaitForResponse");
            closeConnection([done] { done(false); });
            return;
        }
        done(outcome == SerialWriteOutcome::drained);
    });
}

}  // namespace ferlo
