#pragma once

#include "base/clock.h"
#include "roast/roast_record.h"
#include "roast/roast_snapshot.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// Where one roast's rows go as they are taken.
class RoastSink {
public:
    virtual ~RoastSink() = default;
    // Writes the row and its row break through to the file; false when it could not.
    virtual bool writeRow(const std::string& row) = 0;
    virtual std::string path() const = 0;
};

// Records every roast of one roaster, twice a second, from the charge (the
// machine entering ROASTING) to the end of cooling: each sample goes to its
// sink at once, so a crash loses at most the last half second. Times are the
// roast's own: the roaster's timer while it roasts (a roaster whose clock runs
// faster than ours, as a demo's simulator does, logs its roast time, not
// ours), then our clock at the pace that timer kept. A roast that
// is already running when recording starts is left alone: the log of a roast
// starts at its charge.
class RoastRecorder {
public:
    static constexpr Millis kSampleInterval = 500;

    using ReadSnapshot = std::function<std::optional<RoastSnapshot>()>;
    // A sink for a new roast, with the header row written; none, and the
    // reason in `error`, when no file could be made.
    using OpenSink = std::function<std::unique_ptr<RoastSink>(std::string& error)>;
    struct Callbacks {
        std::function<void(const std::string& path)> started;
        std::function<void(const RoastSample& sample)> sampled;
        // The roast is over (cooled, stopped, or the roaster went away: `problem` says which).
        std::function<void(const RoastRecord& record, const std::string& path, const std::string& problem)> finished;
        // A roast began but no file could be made for it.
        std::function<void(const std::string& error)> notRecorded;
    };

    RoastRecorder(Clock& clock, ReadSnapshot read, OpenSink open, Callbacks callbacks);
    RoastRecorder(const RoastRecorder&) = delete;
    RoastRecorder& operator=(const RoastRecorder&) = delete;

    bool recording() const { return sink_ != nullptr; }
    // The roast being recorded (or the last one).
    const RoastRecord& record() const { return record_; }

private:
    void sample();
    void begin(const RoastSnapshot& snapshot);
    void take(const RoastSnapshot& snapshot, std::string events);
    void end(const std::string& problem);
    double secondsOf(const RoastSnapshot& snapshot);
    double rateOfRise(double bt, double seconds, int baseSeconds) const;

    Clock& clock_;
    ReadSnapshot read_;
    OpenSink open_;
    Callbacks callbacks_;
    std::unique_ptr<Timer> ticker_;
    std::unique_ptr<RoastSink> sink_;
    RoastRecord record_;
    std::optional<RoastSnapshot> last_;
    Millis chargedAt_ = 0;
    // The roast time of the last sample, when it was taken, and the roast
    // seconds per second of our clock seen so far.
    double lastSeconds_ = 0.0;
    Millis lastAt_ = 0;
    double pace_ = 1.0;
};

}  // namespace ferlo
