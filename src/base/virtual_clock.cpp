/*
 * Keeps scheduled callbacks in a map ordered by due time and runs them only from within advance().
 * A queue entry is shared between the map and the timer handle given to the caller. Stopping just
 * clears the entry's flag; advance() drops such entries when their time comes.
 */
#include "base/virtual_clock.h"

#include <vector>

namespace ferlo {

struct VirtualClock::Entry {
    std::function<void()> callback;
    Millis interval = 0;  // 0: single shot
    bool active = true;
};

namespace {

class VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualClock& clock, std::shared_ptr<VirtualClock::Entry> entry)
        : clock_(clock), entry_(std::move(entry)) {}
    ~VirtualTimer() override { stop(); }
    void stop() override { entry_->active = false; }
    bool isActive() const override { return entry_->active; }
    void restart(Millis delay) override {
        stop();
        // An entry's place in the map is fixed by its key, so a restart abandons the old entry and
        // queues a fresh copy.
        entry_ = clock_.reschedule(*entry_, delay);
    }

private:
    VirtualClock& clock_;
    std::shared_ptr<VirtualClock::Entry> entry_;
};

}  // namespace

VirtualClock::~VirtualClock() {
    // Timers may outlive the clock; they then report themselves inactive.
    for (auto& [key, entry] : queue_) entry->active = false;
}

std::shared_ptr<VirtualClock::Entry> VirtualClock::schedule(Millis delay, Millis interval,
                                                            std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->callback = std::move(callback);
    entry->interval = interval;
    // The rising sequence number keeps keys unique and ties in order of creation.
    queue_.emplace(std::make_pair(current_ + (delay < 0 ? 0 : delay), nextSequence_++), entry);
    return entry;
}

std::unique_ptr<Timer> VirtualClock::startSingleShot(Millis delay, std::function<void()> callback) {
    return std::make_unique<VirtualTimer>(*this, schedule(delay, 0, std::move(callback)));
}

std::unique_ptr<Timer> VirtualClock::startPeriodic(Millis interval, std::function<void()> callback) {
    // An interval of 0 would mark the entry as single shot.
    if (interval < 1) interval = 1;
    return std::make_unique<VirtualTimer>(*this, schedule(interval, interval, std::move(callback)));
}

std::shared_ptr<VirtualClock::Entry> VirtualClock::reschedule(const Entry& entry, Millis delay) {
    return schedule(delay, entry.interval, entry.callback);
}

void VirtualClock::callLater(Millis delay, std::function<void()> callback) {
    schedule(delay, 0, std::move(callback));
}

void VirtualClock::advance(Millis ms) {
    const Millis target = current_ + (ms < 0 ? 0 : ms);
    while (!queue_.empty()) {
        auto head = queue_.begin();
        if (head->first.first > target) break;
        auto entry = head->second;
        // Callbacks see their own due time as now(), and what they schedule up to `target` still
        // fires in this call.
        current_ = head->first.first;
        queue_.erase(head);
        if (!entry->active) continue;
        if (entry->interval > 0) {
            // Queued again before the callback runs, so the callback can stop it. With an interval
            // of 30, advance(100) fires at 30, 60 and 90.
            queue_.emplace(std::make_pair(current_ + entry->interval, nextSequence_++), entry);
        } else {
            entry->active = false;
        }
        // Copy: the callback may stop or destroy its own timer while it runs.
        auto callback = entry->callback;
        callback();
    }
    current_ = target;
}

std::size_t VirtualClock::pendingTimers() const {
    std::size_t n = 0;
    // Stopped entries stay queued until due, hence the test.
    for (const auto& [key, entry] : queue_) n += entry->active ? 1 : 0;
    return n;
}

}  // namespace ferlo
