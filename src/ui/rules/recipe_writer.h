#pragma once

// "Create recipe": every curve is worked out first, into a snapshot, and the
// device is then written from that snapshot one array at a time, so that what
// the user does meanwhile (or a panel rebuilt) cannot change what is sent.

#include "base/clock.h"
#include "ui/rules/recipe_builder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// One array as it will be written, in device units.
struct CurveWrite {
    std::string path;
    std::string desc;
    std::vector<double> values;
};

struct RecipeSnapshot {
    std::vector<CurveWrite> curves;
    // The master-probe option to write; none when no option names the master curve.
    std::optional<std::string> masterProbe;
    // The pre-heating target: the edited master curve's first value.
    std::optional<double> preheat;
    // The recipe length: the first curve's number of values.
    std::size_t length = 0;
    bool lengthsDiffer = false;
};

struct SnapshotOutcome {
    std::optional<RecipeSnapshot> snapshot;
    // Why there is none: the desc of a curve that would be written empty.
    std::string emptyCurve;
};

// `sources` holds the arrays of the builder's entries (a missing array has no
// values), `masterProbeOptions` the options of the master-probe enumeration.
// A curve with no values left (a short one cut by the length change) is never
// written: the snapshot is refused instead.
SnapshotOutcome recipeSnapshot(const BuilderItem& item, const std::vector<CurveSource>& sources,
                               const std::vector<std::string>& masterProbeOptions);

// What "Create recipe" writes, from the arrays as the device holds them now.
// The first write of a builder run keeps those arrays in the item; a later one
// (a retry after a refused curve) is worked out from the kept ones again, so
// each curve gets the edits once, however much of the last try the device took.
SnapshotOutcome snapshotToWrite(BuilderItem& item, const std::vector<CurveSource>& device,
                                const std::vector<std::string>& masterProbeOptions);

// Writes a snapshot: each array in turn, waiting for its completion (or
// kWriteTimeout), stopping at the first that fails or times out; only when
// all are in does the rest (master probe, pre-heat target, length) follow.
class RecipeWriter {
public:
    static constexpr Millis kWriteTimeout = 5000;

    enum class Outcome { written, failed, timedOut };
    struct Result {
        Outcome outcome = Outcome::written;
        std::size_t curvesWritten = 0;
        std::string stoppedAt;  // desc of the curve that failed or timed out
    };

    struct Steps {
        // Sends one curve; `done(ok)` once the device took it or did not.
        std::function<void(const CurveWrite&, std::function<void(bool)> done)> writeCurve;
        // Master probe, pre-heat target and length, after every curve is in.
        std::function<void(const RecipeSnapshot&)> writeRest;
    };

    RecipeWriter(Clock& clock, RecipeSnapshot snapshot, Steps steps, std::function<void(const Result&)> finished);
    ~RecipeWriter();
    RecipeWriter(const RecipeWriter&) = delete;
    RecipeWriter& operator=(const RecipeWriter&) = delete;

    void start();
    bool running() const { return running_; }
    const RecipeSnapshot& snapshot() const { return snapshot_; }

private:
    void writeNext();
    void settle(std::size_t index, std::optional<bool> ok);
    void finish(Result result);

    Clock& clock_;
    RecipeSnapshot snapshot_;
    Steps steps_;
    std::function<void(const Result&)> finished_;
    std::size_t next_ = 0;
    bool running_ = false;
    std::unique_ptr<Timer> deadline_;
    // Completions that arrive after their time-out, or after the writer is gone, are ignored.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
