/*
 * Drives a firmware update as a chain of commands in which each answer triggers the next:
 * startFWUpdate() announces the size, the answer gives the batch size, and sendPacket() then calls
 * itself through send() until the whole image is confirmed. The state of a run lives in a shared
 * Transfer, which the callbacks keep alive, while the handler itself may go at any time and is
 * guarded by `alive_`. Once a run has started, its success, failure or stop goes through finish(),
 * which reports once. FirmwareUpdates hands out the handlers and replaces one when the device's
 * run changes.
 */
#include "memory/fw_update_handler.h"

#include "base/debug_log.h"
#include "base/numbers.h"
#include "memory/element_format.h"
#include "session/connections_set.h"

#include <algorithm>

namespace ferlo {

std::string fwUpdateResultText(FWUpdateResult result) {
    switch (result) {
    case FWUpdateResult::success: return "FWUpdateResult.success";
    case FWUpdateResult::error: return "FWUpdateResult.error";
    case FWUpdateResult::stoppedByUser: return "FWUpdateResult.stoppedByUser";
    }
    // Reached just for a value outside the enumeration.
    return "FWUpdateResult.error";
}

// With 10 bytes of firmware and a batch of 4, offset 8 yields the last 2 bytes and 2 zero bytes,
// so 8 digits like the packets before it. `offset` must not lie beyond the end of the firmware, or
// substr() throws.
std::string firmwarePacketDigits(std::string_view firmware, std::int64_t offset, std::int64_t batch) {
    std::string packet(firmware.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(batch)));
    packet.resize(static_cast<std::size_t>(batch), '\0');
    return toLowerHex(packet);
}

std::optional<std::int64_t> parseDeviceCount(std::string_view answer) {
    const auto first = answer.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    // A non-blank character is known to exist here, so this search finds one too. " 512\r\n" is
    // cut to "512" before it is parsed.
    const auto last = answer.find_last_not_of(" \t\r\n");
    return parseWholeNumber(answer.substr(first, last - first + 1));
}

struct FWUpdateHandler::Transfer {
    std::string physicalID;
    std::string firmware;
    std::int64_t batch = 0;
    std::int64_t offset = 0;
    Progress onProgress;
    Done done;
    bool finished = false;
    std::uint64_t step = 0;  // the command whose answer is awaited
    Subscription watch;      // the device set: the update ends when its device goes
};

FWUpdateHandler::FWUpdateHandler(ConnectionsSet& devices, std::string physicalID)
    : devices_(devices), physicalID_(std::move(physicalID)) {}

// Ends a running update while the members still exist. Afterwards `alive_` is destroyed, and
// callbacks still held by the device set find it expired and leave `this` alone.
FWUpdateHandler::~FWUpdateHandler() {
    // An update cut off by the handler's end tells its caller so.
    // A copy: finishing lets go of running_.
    if (auto transfer = running_) finish(transfer, FWUpdateResult::error, "the device's update handler was replaced");
}

void FWUpdateHandler::startFWUpdate(const std::string& physicalID, const std::string& name, std::string bytes,
                                    Progress onProgress, Done done) {
    // Uses `done` by reference, so it may be called only before `done` is moved into the transfer.
    // A refusal leaves a running update as it is, but replaces `lastError`.
    const auto refuse = [&](const std::string& error) {
        lastError = error;
        logLine("FWUpdateHandler (" + physicalID + "): ERROR - " + error);
        if (done) done(FWUpdateResult::error);
    };
    if (running_) return refuse("an update of the device is running already");
    if (physicalID.empty() || name.empty() || bytes.empty()) return refuse("no device, file name or firmware");
    if (static_cast<std::int64_t>(bytes.size()) > kMaxFirmwareBytes)
        return refuse("the firmware is larger than " + std::to_string(kMaxFirmwareBytes) + " bytes");
    if (!devices_.isBrowsed(physicalID)) return refuse("the device is not connected");

    auto transfer = std::make_shared<Transfer>();
    transfer->physicalID = physicalID;
    transfer->firmware = std::move(bytes);
    transfer->onProgress = std::move(onProgress);
    transfer->done = std::move(done);
    running_ = transfer;
    lastError.clear();
    stats.name = name;
    stats.progress = 0.0;
    // The transfer owns the subscription and the subscription owns this callback: a shared pointer
    // in it would be a cycle that keeps the transfer alive.
    std::weak_ptr<Transfer> weak = transfer;
    std::weak_ptr<int> alive = alive_;
    transfer->watch = devices_.subscribe([this, alive, weak] {
        auto current = weak.lock();
        if (alive.expired() || !current || devices_.isBrowsed(current->physicalID)) return;
        finish(current, FWUpdateResult::error, "the device went away");
    });
    if (transfer->onProgress) transfer->onProgress(0.0);
    notifyListeners();

    const auto total = static_cast<std::int64_t>(transfer->firmware.size());
    send(transfer, "supd " + std::to_string(total),
         [this, transfer](const std::string& answer) {
             const auto batch = parseDeviceCount(answer);
             if (!batch) logLine("FWUpdateHandler, error in SUPD START. Rx: " + answer);
             // The batch sizes every packet buffer, hence the upper limit. With a batch of 0 the
             // offset would not advance and the packets would never end.
             if (!batch || *batch < 1 || *batch > kMaxBatchSize) {
                 finish(transfer, FWUpdateResult::error,
                        "the device's batch size \"" + answer + "\" is no whole number from 1 to " +
                            std::to_string(kMaxBatchSize));
                 return;
             }
             transfer->batch = *batch;
             logLine("FWUpdate. START Completed successfully. Batch size: " + std::to_string(*batch));
             sendPacket(transfer);
         },
         "FWUpdateHandler, error in SUPD START. Rx: ");
}

void FWUpdateHandler::sendPacket(const std::shared_ptr<Transfer>& transfer) {
    const auto total = static_cast<std::int64_t>(transfer->firmware.size());
    // The offset moves in whole batches and can pass the end: 10 bytes in batches of 4 give 4, 8
    // and 12, and 12 ends the update.
    if (transfer->offset >= total) {
        logLine("FWUpdate: procedure completed.");
        finish(transfer, FWUpdateResult::success);
        return;
    }
    const auto digits = firmwarePacketDigits(transfer->firmware, transfer->offset, transfer->batch);
    send(transfer, "upd " + digits,
         [this, transfer, total](const std::string& answer) {
             const auto expected = transfer->offset + transfer->batch;
             const auto confirmed = parseDeviceCount(answer);
             // The last packet is padded, so two counts are accepted for it. For 10 bytes in
             // batches of 4, the third packet expects 12, but 10, the real size, is right as well.
             if (!confirmed || (*confirmed != expected && *confirmed != total)) {
                 const auto packet = firmwarePacketDigits(transfer->firmware, transfer->offset, transfer->batch);
                 // The log line shows at most 64 digits of the packet, which are its first 32
                 // bytes.
                 logLine("FWUpdateHandler, error in UPD Bytes confirmation: " + answer + " received VS " +
                         std::to_string(expected) + " expected. Sent: " + packet.substr(0, 64) +
                         (packet.size() > 64 ? "..." : ""));
                 finish(transfer, FWUpdateResult::error,
                        "the device confirmed \"" + answer + "\" bytes, not " + std::to_string(expected));
                 return;
             }
             logLine("FWUpdate. UPD bytes confirmed: " + answer);
             transfer->offset = expected;
             // After a padded last packet the offset exceeds the size, for example 12 of 10, so
             // the quotient is capped at 1.
             stats.progress = std::min(1.0, static_cast<double>(transfer->offset) / static_cast<double>(total));
             if (transfer->onProgress) transfer->onProgress(*stats.progress);
             notifyListeners();
             sendPacket(transfer);
         },
         "FWUpdate: error while sending an UPD packet.");
}

void FWUpdateHandler::send(const std::shared_ptr<Transfer>& transfer, const std::string& text,
                           std::function<void(const std::string& answer)> answered, const char* failureLog) {
    // Each command gets a new number, and its callbacks act only while that number is the latest
    // and the transfer is not finished. A late or repeated answer to an earlier command therefore
    // can't advance the offset.
    const auto step = ++transfer->step;
    std::weak_ptr<int> alive = alive_;
    const auto current = [transfer, step] { return !transfer->finished && transfer->step == step; };
    const bool queued = devices_.transmitTransferMessage(
        transfer->physicalID, text,
        [this, alive, current, answered = std::move(answered)](const std::string& answer) {
            // `alive` comes first because `this` may be gone by now; current() reads nothing but
            // the captured transfer.
            if (alive.expired() || !current()) return;
            answered(answer);
        },
        [this, alive, current, transfer, failureLog](const std::string&) {
            if (alive.expired() || !current()) return;
            logLine(failureLog);
            finish(transfer, FWUpdateResult::error, "the exchange with the device failed");
        });
    // This ends the transfer before send() returns, so `done` can run while startFWUpdate() is
    // still on the stack.
    if (!queued) finish(transfer, FWUpdateResult::error, "the command could not be queued (the device is not connected)");
}

void FWUpdateHandler::stopFWUpdate() {
    // A copy: finishing lets go of running_.
    if (auto transfer = running_) finish(transfer, FWUpdateResult::stoppedByUser);
}

void FWUpdateHandler::finish(const std::shared_ptr<Transfer>& transfer, FWUpdateResult result,
                             const std::string& error) {
    if (transfer->finished) return;
    // Set before anything is called: listeners and `done` may come back into the handler, and a
    // second finish() must then return without reporting again.
    transfer->finished = true;
    transfer->watch.reset();
    if (running_ == transfer) running_.reset();
    stats.progress.reset();
    lastError = result == FWUpdateResult::error ? error : std::string();
    if (result == FWUpdateResult::error) logLine("FWUpdateHandler (" + transfer->physicalID + "): ERROR - " + error);
    notifyListeners();
    // Called last, when `running_` is already free, so the callback may start another update.
    // Moving it out also lets the transfer drop whatever the callback holds.
    auto done = std::move(transfer->done);
    if (done) done(result);
}

FWUpdateHandler* FirmwareUpdates::getFWUpdateHandler(const std::string& physicalID) {
    const auto* run = devices_.getFWUpdateHandler(physicalID);
    if (!run) return nullptr;
    auto& entry = handlers_[physicalID];
    // A new run of the device (a first browse) gets a handler of its own.
    if (!entry.handler || entry.run != run->instance) {
        // The new handler is built first; the assignment then destroys the old one, whose
        // destructor ends a running update as an error. Pointers handed out earlier for this
        // device are invalid from here on.
        entry.handler = std::make_unique<FWUpdateHandler>(devices_, physicalID);
        entry.run = run->instance;
    }
    return entry.handler.get();
}

}  // namespace ferlo
