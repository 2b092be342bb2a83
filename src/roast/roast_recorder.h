#pragma once

#include "base/clock.h"
#include "roast/roast_record.h"
#include "roast/roast_snapshot.h"

#include <array>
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
// sink at once, so a crash loses at most the last half second.
//
// Times are the roast's own: the roaster's timer while it roasts (a roaster
// whose clock runs faster than ours, as a demo's simulator does, logs its
// roast time, not ours), then our clock at the pace that timer kept. The
// timer counts whole seconds: between two of its steps a sample is placed
// by our clock, and a reading that would fall past the timer's next step has
// not moved on (a stalled link) and is not logged. Readings never repeat.
//
// The roast outlives the link: while the roaster is away nothing is logged
// but one "link lost" row; when it is back its timer says where the roast
// is, the marks it set meanwhile (and a drop) are logged at the times it
// gives, and the same log goes on from a "link back" row. A roaster that
// stays away for `kGiveUpAfter` ends the log as interrupted. A roast that is
// already running when recording starts is left alone: the log of a roast
// starts at its charge (or, when the link was away over the charge, at the
// first reading after it).
class RoastRecorder {
public:
    static constexpr Millis kSampleInterval = 500;
    // Longer than any roast and its cooling.
    static constexpr Millis kGiveUpAfter = 20 * 60 * 1000;

    using ReadSnapshot = std::function<std::optional<RoastSnapshot>()>;
    // A sink for a new roast, with the header row written; none, and the
    // reason in `error`, when no file could be made.
    using OpenSink = std::function<std::unique_ptr<RoastSink>(std::string& error)>;
    struct Callbacks {
        std::function<void(const std::string& path)> started;
        std::function<void(const RoastSample& sample)> sampled;
        // The link went away during a roast (true) or came back (false).
        std::function<void(bool away)> linkChanged;
        // The roast is over (cooled, stopped, or interrupted: `problem` says which).
        std::function<void(const RoastRecord& record, const std::string& path, const std::string& problem)> finished;
        // A roast began but no file could be made for it.
        std::function<void(const std::string& error)> notRecorded;
    };

    RoastRecorder(Clock& clock, ReadSnapshot read, OpenSink open, Callbacks callbacks);
    // A roast still being recorded is marked interrupted in its file.
    ~RoastRecorder();
    RoastRecorder(const RoastRecorder&) = delete;
    RoastRecorder& operator=(const RoastRecorder&) = delete;

    bool recording() const { return sink_ != nullptr; }
    // Recording, and the roaster is away.
    bool away() const { return recording() && awaySince_.has_value(); }
    // The roast being recorded, or the last one recorded.
    const RoastRecord& record() const { return record_; }
    // The file of the roast being recorded; "" when none is.
    std::string path() const { return sink_ ? sink_->path() : std::string(); }

private:
    // A device mark: an event and the roast time the device gives it.
    struct Mark {
        const char* event;
        double seconds;
    };

    void sample();
    void linkAway();
    void linkBack(const RoastSnapshot& snapshot);
    void begin(const RoastSnapshot& snapshot, bool chargeSeen);
    // One reading of the roast, with the marks that came with it.
    void step(const RoastSnapshot& snapshot, std::vector<Mark> marks, const char* linkEvent);
    std::vector<Mark> newMarks(const RoastSnapshot& snapshot) const;
    // The roast time of a reading now; none when it has not moved on.
    std::optional<double> readingTime(const RoastSnapshot& snapshot) const;
    double estimatedSeconds() const;
    const std::array<double, kRoastChannelCount>* lastReadings() const;
    void write(RoastSample row);
    void end(const std::string& problem);

    Clock& clock_;
    ReadSnapshot read_;
    OpenSink open_;
    Callbacks callbacks_;
    std::unique_ptr<Timer> ticker_;
    std::unique_ptr<RoastSink> sink_;
    RoastRecord record_;
    // The last reading, kept over a lost link: the marks and the phase are compared with it.
    std::optional<RoastSnapshot> last_;
    bool lostSinceLast_ = false;
    std::optional<Millis> awaySince_;
    Millis chargedAt_ = 0;
    // The roast time of the last row, when it was taken, the highest roaster
    // timer seen, and the roast seconds per second of our clock seen so far.
    double lastSeconds_ = 0.0;
    Millis lastAt_ = 0;
    double lastTimer_ = 0.0;
    double pace_ = 1.0;
    int riseWindow_ = 30;
};

}  // namespace ferlo
