/*
 * Keeps a RoastRecorder for each browsed device whose tree has a roaster module. A periodic tick
 * runs look(), which compares the device set with watched_ and adds, replaces or drops recorders.
 * The recorders pull snapshots through readBrowsedRoastSnapshot(), get their files from folder_
 * and report through callbacks that add the device's ID for the listener. The query methods only
 * read watched_, so they know a device from the first look that found its roaster.
 */
#include "roast/roast_keeper.h"

#include "session/connections_set.h"
#include "session/device_connections.h"
#include "tree/nodes_system.h"

#include <algorithm>
#include <utility>

namespace ferlo {

RoastKeeper::RoastKeeper(Clock& clock, ConnectionsSet& devices, RoastFolder folder, Listener listener)
    : clock_(clock), devices_(devices), folder_(std::move(folder)), listener_(std::move(listener)) {
    // The tick captures `this`, so the keeper must stay at one address. ticker_ has to be kept, as
    // dropping the handle ends the ticks.
    ticker_ = clock_.startPeriodic(kLookInterval, [this] { look(); });
}

std::optional<RoastSnapshot> readBrowsedRoastSnapshot(const ConnectionsSet& devices, const std::string& physicalID,
                                                      const std::string& modulePath) {
    const auto* device = devices.getDevice(physicalID);
    if (!device || !device->nodesSystem || !devices.isBrowsed(physicalID)) return std::nullopt;
    return readRoastSnapshot(*device->nodesSystem, modulePath);
}

// The pointer leads into the recorder, so do not hold it across event loop turns: look() may
// replace or erase that recorder.
const RoastRecord* RoastKeeper::currentRoast(const std::string& physicalID) const {
    const auto it = watched_.find(physicalID);
    if (it == watched_.end() || !it->second.recorder->recording()) return nullptr;
    return &it->second.recorder->record();
}

// Tests for samples instead of recording(), so a finished roast stays available until look()
// replaces or drops its recorder.
const RoastRecord* RoastKeeper::latestRoast(const std::string& physicalID) const {
    const auto it = watched_.find(physicalID);
    if (it == watched_.end() || it->second.recorder->record().samples.empty()) return nullptr;
    return &it->second.recorder->record();
}

bool RoastKeeper::recordingInto(const std::string& path) const {
    return !path.empty() && std::any_of(watched_.begin(), watched_.end(),
                                        [&](const auto& entry) { return entry.second.recorder->path() == path; });
}

bool RoastKeeper::roasterAway(const std::string& physicalID) const {
    const auto it = watched_.find(physicalID);
    return it != watched_.end() && it->second.recorder->away();
}

// Only devices still in the set are visited. The entry of a device that has left it stays in
// watched_, and with it the last roast.
void RoastKeeper::look() {
    for (const auto& device : devices_.devices()) {
        const std::string& id = device->physicalID;
        if (!devices_.isBrowsed(id) || !device->nodesSystem) continue;
        // A new browse may have brought a tree with another module path, or none.
        const std::string module = findRoasterModule(*device->nodesSystem);
        auto it = watched_.find(id);
        // A running roast keeps its recorder even when the module path changes. If "a" is watched
        // and the tree now has "b", the entry stays while recording and is replaced at the first
        // look after the roast ends.
        if (it != watched_.end() && (it->second.module == module || it->second.recorder->recording())) continue;
        if (module.empty()) {
            if (it != watched_.end()) watched_.erase(it);
            continue;
        }
        RoastRecorder::Callbacks callbacks;
        // Listener functions are optional, and calling an empty std::function throws, hence the
        // test in each callback. `id` is copied into the captures because they outlive this look.
        callbacks.started = [this, id](const std::string& path) {
            if (listener_.started) listener_.started(id, path);
        };
        callbacks.sampled = [this, id](const RoastSample& sample) {
            if (listener_.sampled) listener_.sampled(id, sample);
        };
        callbacks.finished = [this, id](const RoastRecord&, const std::string& path, const std::string& problem) {
            if (listener_.finished) listener_.finished(id, path, problem);
        };
        callbacks.notRecorded = [this, id](const std::string& error) {
            if (listener_.notRecorded) listener_.notRecorded(id, error);
        };
        callbacks.linkChanged = [this, id](bool away) {
            if (listener_.linkChanged) listener_.linkChanged(id, away);
        };
        auto recorder = std::make_unique<RoastRecorder>(
            clock_, [this, id, module] { return readBrowsedRoastSnapshot(devices_, id, module); },
            [this](std::string& error) { return folder_.open(error); }, std::move(callbacks));
        // Replaces an older entry of the same device and destroys its recorder, which line of code
        // is reached only when that one is not recording.
        watched_[id] = Watched{module, std::move(recorder)};
    }
}

}  // namespace ferlo
