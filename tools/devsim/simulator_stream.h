#pragma once

#include "base/clock.h"
#include "devsim/pseudo_random.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ferlo {

class DeviceEndpoint;

enum class GarbageMode {
    none,
    before,   // random bytes, then the answer
    instead,  // random bytes in place of the answer (still ended by the 0)
};

// How the device end of a byte stream misbehaves. All delays are clock time.
struct StreamKnobs {
    Millis latency = 0;         // from a request's 0 to the first byte of its answer
    std::size_t splitSize = 0;  // answer bytes per piece; 0 sends each answer whole
    Millis splitInterval = 0;   // between two pieces of one answer
    bool neverEnd = false;      // answers go without their final 0
    GarbageMode garbage = GarbageMode::none;
    std::size_t garbageSize = 32;  // random bytes (1 to 255, never the 0) per answer
    std::size_t dropAfter = 0;     // the link drops once this many answers went out; 0 never
    std::string dropOn;            // the link drops, unanswered, at a request holding this text
    std::string stallOn;           // the device falls silent, the link up, at a request holding this text
    std::string garbageOn;         // the device takes a request holding this text and answers garbage
    std::uint64_t seed = 1;        // for the garbage
};

// The device's end of a byte stream (stdio, a socket, a pty): assembles the
// requests from whatever pieces the transport delivers, has the device answer
// them one after another and sends each answer ended by a 0. On the wire one
// byte is one character (Latin-1); the device speaks UTF-8.
class SimulatorStream {
public:
    using SendBytes = std::function<void(std::string_view bytes)>;
    using LinkDropped = std::function<void()>;

    // A request this long without its 0 is not a request: it is thrown away.
    static constexpr std::size_t kMaxRequestSize = std::size_t{4} * 1024 * 1024;

    // `device` must outlive the stream. `send` and `dropped` may destroy the stream.
    SimulatorStream(Clock& clock, DeviceEndpoint& device, StreamKnobs knobs, SendBytes send, LinkDropped dropped = {});
    ~SimulatorStream();
    SimulatorStream(const SimulatorStream&) = delete;
    SimulatorStream& operator=(const SimulatorStream&) = delete;

    // Bytes as the transport received them.
    void receive(std::string_view bytes);
    // A new link on the same device end: what was half received or still on
    // its way belonged to the old one and is gone.
    void restart();

    // No request waiting and no answer on its way.
    bool isIdle() const { return !answering_ && requests_.empty(); }
    bool isDropped() const { return dropped_; }
    std::size_t answersSent() const { return answersSent_; }

    const StreamKnobs& knobs() const { return knobs_; }

private:
    void startNext();
    void finishAnswer();
    void drop();
    std::string garbage();

    Clock& clock_;
    DeviceEndpoint& device_;
    StreamKnobs knobs_;
    SendBytes send_;
    LinkDropped droppedHandler_;
    PseudoRandom random_;
    std::string partial_;
    bool discarding_ = false;  // inside an oversized request, until its 0
    std::deque<std::string> requests_;
    bool answering_ = false;
    bool dropped_ = false;
    std::size_t answersSent_ = 0;
    // Pieces scheduled for an earlier link are not sent on a later one.
    std::uint64_t session_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
