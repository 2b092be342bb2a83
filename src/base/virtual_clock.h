#pragma once

#include "base/clock.h"

#include <map>
#include <memory>
#include <utility>

namespace ferlo {

// Deterministic time for tests: nothing happens until advance() is called,
// which fires every due timer in order of due time (ties in order of creation).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Millis start = 0) : current_(start) {}
    ~VirtualClock() override;

    Millis now() const override { return current_; }
    std::unique_ptr<Timer> startSingleShot(Millis delay, std::function<void()> callback) override;
    std::unique_ptr<Timer> startPeriodic(Millis interval, std::function<void()> callback) override;
    void callLater(Millis delay, std::function<void()> callback) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way.
    void advance(Millis ms);
    // Fires what is due now without moving time (callbacks scheduled with delay 0).
    void runDue() { advance(0); }
    std::size_t pendingTimers() const;

    struct Entry;
    // A new entry with the callback and interval of `entry`, due `delay` ms from now.
    std::shared_ptr<Entry> reschedule(const Entry& entry, Millis delay);

private:
    std::shared_ptr<Entry> schedule(Millis delay, Millis interval, std::function<void()> callback);

    Millis current_;
    std::uint64_t nextSequence_ = 0;
    std::map<std::pair<Millis, std::uint64_t>, std::shared_ptr<Entry>> queue_;
};

}  // namespace ferlo
