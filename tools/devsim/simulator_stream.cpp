/*
 * Cuts incoming bytes into requests at each 0, queues them and answers them strictly one at a
 * time. Control runs from receive to startNext, through clock callbacks that send the pieces, to
 * finishAnswer, which starts the next request. While answering_ is set, new requests only queue
 * up. Raising session_ turns callbacks already scheduled into no-ops, which is how restart and
 * drop cancel an answer on its way.
 */
#include "devsim/simulator_stream.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "session/in_memory_link.h"

namespace ferlo {

SimulatorStream::SimulatorStream(Clock& clock, DeviceEndpoint& device, StreamKnobs knobs, SendBytes send,
                                 LinkDropped dropped)
    : clock_(clock),
      device_(device),
      knobs_(std::move(knobs)),
      send_(std::move(send)),
      droppedHandler_(std::move(dropped)),
      random_(knobs_.seed) {}

SimulatorStream::~SimulatorStream() = default;

void SimulatorStream::receive(std::string_view bytes) {
    if (dropped_) return;
    while (!bytes.empty()) {
        const auto zero = bytes.find('\0');
        const auto piece = bytes.substr(0, zero);
        if (!discarding_) {
            // Checked before appending, so partial_ never grows past the limit; a request of
            // exactly that size still passes.
            if (partial_.size() + piece.size() > kMaxRequestSize) {
                logLine("SimulatorStream: ERROR - request longer than " + std::to_string(kMaxRequestSize) +
                        " bytes without its 0, thrown away.");
                partial_.clear();
                partial_.shrink_to_fit();
                discarding_ = true;
            } else {
                partial_ += piece;
            }
        }
        if (zero == std::string_view::npos) break;
        // The bytes "ab", 0, "cd" queue "ab" and leave "cd" in partial_ for the next call. Two
        // zeros in a row queue an empty request.
        if (!discarding_) requests_.push_back(std::move(partial_));
        // A moved-from string has no guaranteed content, so it must be emptied before the next
        // request is collected.
        partial_.clear();
        discarding_ = false;
        bytes.remove_prefix(zero + 1);
    }
    if (!answering_) startNext();
}

// The random generator is not seeded again, so garbage on the new link continues the old sequence.
void SimulatorStream::restart() {
    dropped_ = false;
    partial_.clear();
    discarding_ = false;
    requests_.clear();
    answering_ = false;
    answersSent_ = 0;
    ++session_;
}

void SimulatorStream::startNext() {
    if (dropped_ || requests_.empty()) {
        answering_ = false;
        return;
    }
    answering_ = true;
    // The knobs' texts are searched for in the UTF-8 form, not in the bytes from the wire.
    const std::string request = latin1ToUtf8(requests_.front());
    requests_.pop_front();
    // Tested before the device is asked, so a request that drops the link has no effect on the
    // device.
    if (!knobs_.dropOn.empty() && request.find(knobs_.dropOn) != std::string::npos) {
        logLine("SimulatorStream: dropping the link at a request holding \"" + knobs_.dropOn + "\".");
        drop();
        return;
    }

    if (!knobs_.stallOn.empty() && request.find(knobs_.stallOn) != std::string::npos) {
        // Busy for good: this request and every later one stay unanswered.
        logLine("SimulatorStream: falling silent at a request holding \"" + knobs_.stallOn + "\".");
        // answering_ stays true here, which keeps receive from starting anything later; restart
        // clears it.
        return;
    }

    // The device answers now, in request order; the knobs only shape how the
    // answer travels.
    std::string answer = utf8ToLatin1(device_.handle(request));
    std::string bytes;
    const bool garbled = !knobs_.garbageOn.empty() && request.find(knobs_.garbageOn) != std::string::npos;
    if (garbled) logLine("SimulatorStream: garbage for the answer to a request holding \"" + knobs_.garbageOn + "\".");
    // A garbageOn match overrides the garbage mode: even with `before`, the real answer is left
    // out, though the device has handled the request.
    if (knobs_.garbage != GarbageMode::none || garbled) bytes = garbage();
    if (knobs_.garbage != GarbageMode::instead && !garbled) bytes += answer;
    if (!knobs_.neverEnd) bytes.push_back('\0');

    auto pieces = std::make_shared<std::string>(std::move(bytes));
    std::weak_ptr<int> alive = alive_;
    const auto session = session_;
    // Each piece schedules the next, so pieces keep their order on any clock.
    auto sendFrom = std::make_shared<std::function<void(std::size_t)>>();
    *sendFrom = [this, alive, session, pieces, weakSelf = std::weak_ptr(sendFrom)](std::size_t offset) {
        if (alive.expired() || session != session_) return;
        // A 12-byte answer with splitSize 5 goes out as 5, 5 and 2 bytes, the final 0 counted
        // among them.
        const std::size_t size = knobs_.splitSize == 0 ? pieces->size() : knobs_.splitSize;
        const std::string piece = pieces->substr(offset, size);
        // With neverEnd and an empty answer there is nothing to send, yet the answer still counts
        // as finished.
        if (!piece.empty()) {
            // A copy: the handler may destroy the stream, and with it the original.
            auto send = send_;
            send(piece);
            // The handler may have destroyed or restarted the stream, so this must be tested
            // before any member is touched again.
            if (alive.expired() || session != session_) return;
        }
        const std::size_t next = offset + piece.size();
        if (next >= pieces->size()) {
            finishAnswer();
            return;
        }
        // The function holds itself only weakly, because a strong reference would be a cycle that
        // never frees it. The scheduled callback carries the strong one from piece to piece.
        auto self = weakSelf.lock();
        if (self) clock_.callLater(knobs_.splitInterval, [self, next] { (*self)(next); });
    };
    clock_.callLater(knobs_.latency, [sendFrom] { (*sendFrom)(0); });
}

void SimulatorStream::finishAnswer() {
    ++answersSent_;
    // With dropAfter 2, the second answer goes out whole before the link drops, and requests still
    // queued are lost.
    if (knobs_.dropAfter != 0 && answersSent_ >= knobs_.dropAfter) {
        logLine("SimulatorStream: dropping the link after " + std::to_string(answersSent_) + " answers.");
        drop();
        return;
    }
    startNext();
}

// All state is settled before the handler runs, since it may restart or destroy the stream.
// Nothing after the handler call may use a member, and callers return at once.
void SimulatorStream::drop() {
    dropped_ = true;
    answering_ = false;
    requests_.clear();
    partial_.clear();
    discarding_ = false;
    ++session_;
    if (droppedHandler_) {
        // A copy: the handler may destroy the stream, and with it the original.
        auto handler = droppedHandler_;
        handler();
    }
}

std::string SimulatorStream::garbage() {
    std::string bytes;
    bytes.reserve(knobs_.garbageSize);
    // Never a 0: garbage breaks the answer, not the framing.
    for (std::size_t i = 0; i < knobs_.garbageSize; ++i) bytes.push_back(static_cast<char>(1 + random_.below(255)));
    return bytes;
}

}  // namespace ferlo
