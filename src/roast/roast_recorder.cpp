#include "roast/roast_recorder.h"

#include "base/debug_log.h"

#include <algorithm>
#include <utility>

namespace ferlo {

namespace {

constexpr char kRoasting[] = "ROASTING";
constexpr char kCooling[] = "COOLING";

void addEvent(std::string& events, const char* event) {
    if (!events.empty()) events += "; ";
    events += event;
}

// A mark the device set since the last sample (a reset to 0 is no event).
bool newMark(double now, double before) { return now > 0.0 && now != before; }

}  // namespace

RoastRecorder::RoastRecorder(Clock& clock, ReadSnapshot read, OpenSink open, Callbacks callbacks)
    : clock_(clock), read_(std::move(read)), open_(std::move(open)), callbacks_(std::move(callbacks)) {
    ticker_ = clock_.startPeriodic(kSampleInterval, [this] { sample(); });
}

void RoastRecorder::sample() {
    const auto snapshot = read_();
    if (!snapshot) {
        if (recording()) end("the roaster went away during the roast");
        last_.reset();
        return;
    }
    const std::string before = last_ ? last_->phase : std::string();
    if (!recording()) {
        // Only a charge seen happening starts a log.
        if (last_ && snapshot->phase == kRoasting && before != kRoasting) begin(*snapshot);
        last_ = snapshot;
        return;
    }
    std::string events;
    if (newMark(snapshot->turningPoint, last_->turningPoint)) addEvent(events, roast_event::turningPoint);
    if (newMark(snapshot->dryEnd, last_->dryEnd)) addEvent(events, roast_event::dryEnd);
    if (newMark(snapshot->firstCrack, last_->firstCrack)) addEvent(events, roast_event::firstCrack);
    if (newMark(snapshot->secondCrack, last_->secondCrack)) addEvent(events, roast_event::secondCrack);
    const bool roasting = snapshot->phase == kRoasting;
    const bool cooling = snapshot->phase == kCooling;
    // Cooling, or a stop straight from the roast, drops the beans.
    if (before == kRoasting && !roasting) addEvent(events, roast_event::drop);
    if (roasting || cooling || !events.empty()) take(*snapshot, std::move(events));
    last_ = snapshot;
    if (!roasting && !cooling) end("");
}

void RoastRecorder::begin(const RoastSnapshot& snapshot) {
    std::string error;
    sink_ = open_(error);
    if (!sink_) {
        logLine("RoastRecorder: the roast is not recorded: " + error);
        if (callbacks_.notRecorded) callbacks_.notRecorded(error);
        return;
    }
    record_ = RoastRecord{};
    chargedAt_ = clock_.now();
    lastSeconds_ = 0.0;
    lastAt_ = chargedAt_;
    pace_ = 1.0;
    if (callbacks_.started) callbacks_.started(sink_->path());
    take(snapshot, roast_event::charge);
}

void RoastRecorder::take(const RoastSnapshot& snapshot, std::string events) {
    RoastSample row;
    // The charge is the roast's second 0, whatever the roaster's timer reads by the time it is seen.
    row.seconds = record_.samples.empty() ? 0.0 : secondsOf(snapshot);
    row.phase = snapshot.phase;
    row.event = std::move(events);
    row.values = snapshot.values;
    row[RoastChannel::ror] = rateOfRise(row[RoastChannel::bt], row.seconds, snapshot.rorBaseSeconds);
    record_.samples.push_back(row);
    if (!sink_->writeRow(roastCsvRow(row))) {
        // Keep sampling: what is in memory still makes a summary and an export.
        logLine("RoastRecorder: could not write a sample to " + sink_->path());
    }
    if (callbacks_.sampled) callbacks_.sampled(row);
}

void RoastRecorder::end(const std::string& problem) {
    const std::string path = sink_->path();
    sink_.reset();
    if (!problem.empty()) logLine("RoastRecorder: " + problem + "; the log keeps what came before");
    if (callbacks_.finished) callbacks_.finished(record_, path, problem);
}

double RoastRecorder::secondsOf(const RoastSnapshot& snapshot) {
    const Millis now = clock_.now();
    const double since = static_cast<double>(now - lastAt_) / 1000.0;
    lastAt_ = now;
    // The timer counts while roasting; a timer that went back is not this roast's.
    if (snapshot.phase == kRoasting && snapshot.roastTimer && *snapshot.roastTimer >= lastSeconds_) {
        const double elapsed = static_cast<double>(now - chargedAt_) / 1000.0;
        if (elapsed > 0.0 && *snapshot.roastTimer > 0.0) pace_ = *snapshot.roastTimer / elapsed;
        lastSeconds_ = *snapshot.roastTimer;
    } else {
        lastSeconds_ += since * pace_;
    }
    return lastSeconds_;
}

// The rise of the bean temperature over the time base, as the panel draws
// it: from the charge while the roast is younger than that, never below 0.
double RoastRecorder::rateOfRise(double bt, double seconds, int baseSeconds) const {
    const auto& samples = record_.samples;
    if (samples.empty()) return 0.0;
    // `samples` does not hold this sample yet: the latest one at least the base before it.
    const RoastSample* earlier = &samples.front();
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        if (it->seconds <= seconds - baseSeconds + 1e-9) {
            earlier = &*it;
            break;
        }
    }
    return std::max(0.0, bt - (*earlier)[RoastChannel::bt]);
}

}  // namespace ferlo
