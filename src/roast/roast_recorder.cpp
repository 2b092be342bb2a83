#include "roast/roast_recorder.h"

#include "base/debug_log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferlo {

namespace {

constexpr char kRoasting[] = "ROASTING";
constexpr char kCooling[] = "COOLING";

// Marks within this of a reading's time belong to its row.
constexpr double kSameMoment = 0.05;

void addEvent(std::string& events, const char* event) {
    if (!events.empty()) events += "; ";
    events += event;
}

// A mark the device set since the last reading (a reset to 0 is no event).
bool newMark(double now, double before) { return now > 0.0 && now != before; }

// Readings alike in every channel the roaster gives (the rise is ours).
bool sameReadings(const std::array<double, kRoastChannelCount>& a, const std::array<double, kRoastChannelCount>* b) {
    if (b == nullptr) return false;
    for (std::size_t i = 0; i < kRoastChannelCount; ++i)
        if (i != static_cast<std::size_t>(RoastChannel::ror) && a[i] != (*b)[i]) return false;
    return true;
}

}  // namespace

RoastRecorder::RoastRecorder(Clock& clock, ReadSnapshot read, OpenSink open, Callbacks callbacks)
    : clock_(clock), read_(std::move(read)), open_(std::move(open)), callbacks_(std::move(callbacks)) {
    ticker_ = clock_.startPeriodic(kSampleInterval, [this] { sample(); });
}

RoastRecorder::~RoastRecorder() {
    // Nobody is told any more (whoever listened may be going too): the file says it.
    callbacks_ = {};
    if (recording()) write(roastEventRow(estimatedSeconds(), last_ ? last_->phase : "", roast_event::interrupted));
}

void RoastRecorder::sample() {
    const auto snapshot = read_();
    if (!snapshot) {
        if (recording()) {
            linkAway();
        } else {
            lostSinceLast_ = last_.has_value();
        }
        return;
    }
    if (away()) {
        linkBack(*snapshot);
        return;
    }
    if (!recording()) {
        // Only a charge seen happening (or missed while the link was away) starts a log.
        if (last_ && snapshot->phase == kRoasting && last_->phase != kRoasting) begin(*snapshot, !lostSinceLast_);
        last_ = snapshot;
        lostSinceLast_ = false;
        return;
    }
    step(*snapshot, newMarks(*snapshot), nullptr);
}

void RoastRecorder::linkAway() {
    const Millis now = clock_.now();
    if (awaySince_) {
        if (now - *awaySince_ < kGiveUpAfter) return;
        write(roastEventRow(estimatedSeconds(), last_->phase, roast_event::interrupted));
        end("the roaster did not come back: the roast is interrupted");
        return;
    }
    awaySince_ = now;
    // Right after the last reading: a device that stopped answering is only
    // given up on after its exchange's time-out.
    const double seconds =
        std::min(estimatedSeconds(), lastSeconds_ + static_cast<double>(kSampleInterval) / 1000.0 * pace_);
    write(roastEventRow(seconds, last_->phase, roast_event::linkLost));
    lastSeconds_ = seconds;
    lastAt_ = now;
    logLine("RoastRecorder: the link to the roaster is lost; the roast goes on when it is back");
    if (callbacks_.linkChanged) callbacks_.linkChanged(true);
}

void RoastRecorder::linkBack(const RoastSnapshot& snapshot) {
    awaySince_.reset();
    if (callbacks_.linkChanged) callbacks_.linkChanged(false);
    // A timer that went back is another roast, charged while the link was away.
    const bool anotherRoast =
        snapshot.phase == kRoasting && snapshot.roastTimer && *snapshot.roastTimer + 1.0 < lastTimer_;
    if (!anotherRoast) {
        step(snapshot, newMarks(snapshot), roast_event::linkBack);
        return;
    }
    write(roastEventRow(estimatedSeconds(), last_->phase, roast_event::interrupted));
    end("the roast ended while the link was away");
    begin(snapshot, false);
    last_ = snapshot;
}

void RoastRecorder::begin(const RoastSnapshot& snapshot, bool chargeSeen) {
    std::string error;
    sink_ = open_(error);
    if (!sink_) {
        logLine("RoastRecorder: the roast is not recorded: " + error);
        if (callbacks_.notRecorded) callbacks_.notRecorded(error);
        return;
    }
    record_ = RoastRecord{};
    awaySince_.reset();
    lastTimer_ = 0.0;
    pace_ = 1.0;
    riseWindow_ = snapshot.rorBaseSeconds;
    if (callbacks_.started) callbacks_.started(sink_->path());
    if (chargeSeen) {
        // The charge is the roast's second 0, whatever the roaster's timer reads by the time it is seen.
        chargedAt_ = clock_.now();
        lastSeconds_ = 0.0;
        lastAt_ = chargedAt_;
        RoastSample row;
        row.phase = snapshot.phase;
        row.event = roast_event::charge;
        row.values = snapshot.values;
        write(std::move(row));
        return;
    }
    // The charge happened while the link was away: the roaster's timer says when.
    const double since = snapshot.roastTimer.value_or(0.0);
    chargedAt_ = clock_.now() - static_cast<Millis>(since * 1000.0);
    lastSeconds_ = 0.0;
    lastAt_ = chargedAt_;
    write(roastEventRow(0.0, snapshot.phase, roast_event::charge));
    // Every mark the roaster holds is this roast's: it clears them at the charge.
    last_ = snapshot;
    last_->turningPoint = last_->dryEnd = last_->firstCrack = last_->secondCrack = 0.0;
    step(snapshot, newMarks(snapshot), roast_event::linkBack);
}

std::vector<RoastRecorder::Mark> RoastRecorder::newMarks(const RoastSnapshot& snapshot) const {
    std::vector<Mark> marks;
    const RoastSnapshot before = last_.value_or(RoastSnapshot{});
    if (newMark(snapshot.turningPoint, before.turningPoint))
        marks.push_back({roast_event::turningPoint, snapshot.turningPoint});
    if (newMark(snapshot.dryEnd, before.dryEnd)) marks.push_back({roast_event::dryEnd, snapshot.dryEnd});
    if (newMark(snapshot.firstCrack, before.firstCrack))
        marks.push_back({roast_event::firstCrack, snapshot.firstCrack});
    if (newMark(snapshot.secondCrack, before.secondCrack))
        marks.push_back({roast_event::secondCrack, snapshot.secondCrack});
    return marks;
}

void RoastRecorder::step(const RoastSnapshot& snapshot, std::vector<Mark> marks, const char* linkEvent) {
    const bool roasting = snapshot.phase == kRoasting;
    const bool cooling = snapshot.phase == kCooling;
    const bool dropped = last_ && last_->phase == kRoasting && !roasting;
    riseWindow_ = snapshot.rorBaseSeconds;
    std::optional<double> at = readingTime(snapshot);
    if (dropped) {
        // Cooling, or a stop straight from the roast, drops the beans; the
        // roaster's timer stops there.
        const double drop = snapshot.roastTimer && *snapshot.roastTimer >= lastTimer_ ? *snapshot.roastTimer
                                                                                      : at.value_or(estimatedSeconds());
        marks.push_back({roast_event::drop, drop});
        at = std::max(at.value_or(drop), drop);
    }
    if (linkEvent && !at) at = std::max(estimatedSeconds(), lastSeconds_);
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.seconds < b.seconds; });

    std::string events;
    for (const Mark& mark : marks) {
        if (at && std::abs(mark.seconds - *at) < kSameMoment) {
            addEvent(events, mark.event);
        } else {
            write(roastEventRow(mark.seconds, dropped && mark.event == roast_event::drop ? snapshot.phase : kRoasting,
                                mark.event));
        }
    }
    if (linkEvent) addEvent(events, linkEvent);
    // An alert the machine raised is logged with the reading that brought it.
    std::string alert;
    if (!snapshot.alert.empty() && (!last_ || snapshot.alert != last_->alert))
        alert = roast_event::alertPrefix + snapshot.alert;
    if (!alert.empty()) {
        if (!events.empty()) events += "; ";
        events += alert;
    }
    if (roasting && snapshot.roastTimer && *snapshot.roastTimer > lastTimer_) {
        lastTimer_ = *snapshot.roastTimer;
        const double elapsed = static_cast<double>(clock_.now() - chargedAt_) / 1000.0;
        if (elapsed > 0.0) pace_ = lastTimer_ / elapsed;
    }
    // A cooling reading that did not change is the same reading again.
    const bool unchanged = !roasting && events.empty() && sameReadings(snapshot.values, lastReadings());
    if (at && (roasting || cooling || !events.empty()) && !unchanged) {
        RoastSample row;
        row.seconds = *at;
        row.phase = snapshot.phase;
        row.event = std::move(events);
        row.values = snapshot.values;
        lastSeconds_ = *at;
        lastAt_ = clock_.now();
        write(std::move(row));
    }
    last_ = snapshot;
    if (!roasting && !cooling) end("");
}

std::optional<double> RoastRecorder::readingTime(const RoastSnapshot& snapshot) const {
    const double estimate = estimatedSeconds();
    if (snapshot.phase != kRoasting || !snapshot.roastTimer) return estimate;
    if (*snapshot.roastTimer > lastTimer_) return *snapshot.roastTimer;
    // The timer has not stepped: a reading before its next step is placed by
    // our clock; one past it has not moved on.
    if (estimate >= lastTimer_ + 1.0 || estimate <= lastSeconds_) return std::nullopt;
    return estimate;
}

const std::array<double, kRoastChannelCount>* RoastRecorder::lastReadings() const {
    for (auto it = record_.samples.rbegin(); it != record_.samples.rend(); ++it)
        if (it->measured()) return &it->values;
    return nullptr;
}

double RoastRecorder::estimatedSeconds() const {
    return lastSeconds_ + static_cast<double>(clock_.now() - lastAt_) / 1000.0 * pace_;
}

void RoastRecorder::write(RoastSample row) {
    const std::size_t index = record_.add(std::move(row));
    RoastSample& kept = record_.samples[index];
    if (kept.measured()) kept[RoastChannel::ror] = roastRateOfRise(record_.samples, index, riseWindow_);
    if (!sink_->writeRow(roastCsvRow(kept))) {
        // Keep sampling: what is in memory still makes a summary and an export.
        logLine("RoastRecorder: could not write a sample to " + sink_->path());
    }
    if (callbacks_.sampled) callbacks_.sampled(kept);
}

void RoastRecorder::end(const std::string& problem) {
    const std::string path = sink_->path();
    sink_.reset();
    awaySince_.reset();
    if (!problem.empty()) logLine("RoastRecorder: " + problem + "; the log keeps what came before");
    if (callbacks_.finished) callbacks_.finished(record_, path, problem);
}

}  // namespace ferlo
