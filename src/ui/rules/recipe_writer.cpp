/*
 * Turns the builder's edits into a complete snapshot and sends it as a chain of asynchronous
 * steps. start() calls writeNext(), which sends the curve at next_ and arms a deadline; whichever
 * of the two answers first reaches settle(), which moves next_ on and calls writeNext() again or
 * ends the run. Both ways out go through finish(), which reports the result.
 */
#include "ui/rules/recipe_writer.h"

#include "base/debug_log.h"

#include <utility>

namespace ferlo {

SnapshotOutcome recipeSnapshot(const BuilderItem& item, const std::vector<CurveSource>& sources,
                               const std::vector<std::string>& masterProbeOptions) {
    RecipeSnapshot snapshot;
    std::optional<std::string> masterDesc;
    bool lengthKnown = false;
    for (const auto& source : sources) {
        const auto* data = item.dataOf(source.path);
        static const std::vector<ArrayEdit> none;
        CurveWrite curve{source.path, source.desc,
                         editedCurve(source.raw, item.timeOffset, data ? data->edits : none, source.min, source.max)};
        // One empty curve refuses the whole snapshot, so nothing is sent; its desc tells the
        // caller which curve it was.
        if (curve.values.empty()) return SnapshotOutcome{std::nullopt, source.desc};
        if (!lengthKnown) {
            snapshot.length = curve.values.size();
            lengthKnown = true;
        } else if (curve.values.size() != snapshot.length) {
            snapshot.lengthsDiffer = true;
        }
        if (item.masterPath && *item.masterPath == source.path) {
            masterDesc = source.desc;
            // Taken after the edits, so a bump that reaches time 0 or a limit applied there also
            // changes the pre-heat target.
            snapshot.preheat = curve.values.front();
        }
        snapshot.curves.push_back(std::move(curve));
    }
    snapshot.masterProbe = masterProbeOption(masterProbeOptions, masterDesc);
    return SnapshotOutcome{std::move(snapshot), {}};
}

SnapshotOutcome snapshotToWrite(BuilderItem& item, const std::vector<CurveSource>& device,
                                const std::vector<std::string>& masterProbeOptions) {
    std::vector<CurveSource> sources;
    for (const auto& now : device) sources.push_back(item.baseOf(now));
    auto outcome = recipeSnapshot(item, sources, masterProbeOptions);
    // Kept only once a snapshot exists and only the first time, so a refused attempt leaves the
    // item free to take newer device arrays.
    if (outcome.snapshot && item.writtenFrom.empty()) item.writtenFrom = std::move(sources);
    return outcome;
}

RecipeWriter::RecipeWriter(Clock& clock, RecipeSnapshot snapshot, Steps steps,
                           std::function<void(const Result&)> finished)
    : clock_(clock), snapshot_(std::move(snapshot)), steps_(std::move(steps)), finished_(std::move(finished)) {}

RecipeWriter::~RecipeWriter() = default;

void RecipeWriter::start() {
    if (running_) return;
    running_ = true;
    next_ = 0;
    writeNext();
}

void RecipeWriter::writeNext() {
    // Also met at once by a snapshot without curves, which goes straight to writeRest.
    if (next_ >= snapshot_.curves.size()) {
        if (steps_.writeRest) steps_.writeRest(snapshot_);
        finish(Result{Outcome::written, snapshot_.curves.size(), {}});
        return;
    }
    const std::size_t index = next_;
    std::weak_ptr<int> alive = alive_;
    // Armed before the curve is sent: writeCurve may call done right away, and settle() would then
    // have moved on, so arming afterwards would replace the next curve's deadline.
    deadline_ = clock_.startSingleShot(kWriteTimeout, [this, alive, index] {
        if (!alive.expired()) settle(index, std::nullopt);
    });
    steps_.writeCurve(snapshot_.curves[index], [this, alive, index](bool ok) {
        if (!alive.expired()) settle(index, ok);
    });
}

void RecipeWriter::settle(std::size_t index, std::optional<bool> ok) {
    // Only the curve being written now counts; a late word about an earlier one is stale.
    if (!running_ || index != next_) return;
    deadline_.reset();
    // No value means the deadline passed, false means the curve was not taken.
    if (!ok || !*ok) {
        const auto& curve = snapshot_.curves[index];
        appDebugPrint("RecipeWriter: ERROR - " + curve.path + (ok ? " was not taken" : " timed out") +
                          ", nothing more is written",
                      false, true);
        // The index doubles as the count of curves taken before this one: stopping at index 2
        // reports 2 written.
        finish(Result{ok ? Outcome::failed : Outcome::timedOut, index, curve.desc});
        return;
    }
    ++next_;
    writeNext();
}

void RecipeWriter::finish(Result result) {
    running_ = false;
    deadline_.reset();
    // The owner may drop the writer from here: nothing of it is touched after.
    auto finished = finished_;
    if (finished) finished(result);
}

}  // namespace ferlo
