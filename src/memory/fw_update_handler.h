#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ferlo {

class ConnectionsSet;

enum class FWUpdateResult { success, error, stoppedByUser };
// "FWUpdateResult.success" and so on, as the log names them.
std::string fwUpdateResultText(FWUpdateResult result);

struct FWUpdateStats {
    std::string name;               // the firmware file's name
    std::optional<double> progress;  // 0 to 1 while an update runs, none otherwise
};

// Sends a firmware image to one device: "supd " + its size, then "upd " and
// one packet of the device's batch size after the other, each confirmed by
// the count of bytes the device now holds. One update at a time; it ends as
// `error` at once when the device goes or the link fails, and a stop ends it
// at once: answers that come later are ignored.
class FWUpdateHandler : public ChangeNotifier {
public:
    using Progress = std::function<void(double progress)>;
    using Done = std::function<void(FWUpdateResult result)>;

    // What a device may ask for, and what we send at all.
    static constexpr std::int64_t kMaxBatchSize = 1024 * 1024;
    static constexpr std::int64_t kMaxFirmwareBytes = 64 * 1024 * 1024;

    FWUpdateHandler(ConnectionsSet& devices, std::string physicalID);
    ~FWUpdateHandler() override;

    FWUpdateStats stats;
    bool isRunning() const { return stats.progress.has_value(); }
    // Why the last update ended with `error`, "" otherwise.
    std::string lastError;

    void startFWUpdate(const std::string& physicalID, const std::string& name, std::string bytes,
                       Progress onProgress, Done done);
    void stopFWUpdate();

private:
    struct Transfer;

    void sendPacket(const std::shared_ptr<Transfer>& transfer);
    void finish(const std::shared_ptr<Transfer>& transfer, FWUpdateResult result, const std::string& error = {});
    // Queues one command of the transfer; its answer goes to `answered`
    // unless the transfer is over by then. A failed exchange or a command
    // that can not be queued ends it as `error`.
    void send(const std::shared_ptr<Transfer>& transfer, const std::string& text,
              std::function<void(const std::string& answer)> answered, const char* failureLog);

    ConnectionsSet& devices_;
    std::string physicalID_;
    std::shared_ptr<Transfer> running_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The firmware-update handler of every device: one per device, made afresh at
// each first browse of it (a new run of the device), so an update never goes
// on across a reconnection. getFWUpdateHandler() of the device set tells the
// run; the handler of a finished run is stopped.
class FirmwareUpdates {
public:
    explicit FirmwareUpdates(ConnectionsSet& devices) : devices_(devices) {}

    // None for a device the set does not hold.
    FWUpdateHandler* getFWUpdateHandler(const std::string& physicalID);

private:
    struct Entry {
        std::uint64_t run = 0;
        std::unique_ptr<FWUpdateHandler> handler;
    };
    ConnectionsSet& devices_;
    std::map<std::string, Entry> handlers_;
};

// A packet of the firmware: `batch` bytes from `offset`, the last one filled
// with zeros, as lower-case hexadecimal digits.
std::string firmwarePacketDigits(std::string_view firmware, std::int64_t offset, std::int64_t batch);
// A decimal whole number the device answered (spaces around it allowed);
// none for anything else.
std::optional<std::int64_t> parseDeviceCount(std::string_view answer);

}  // namespace ferlo
