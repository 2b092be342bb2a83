#pragma once

#include "base/clock.h"
#include "roast/roast_folder.h"
#include "roast/roast_recorder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ferlo {

class ConnectionsSet;

// What the roaster `modulePath` of a browsed device shows now; none while its
// link is down (a tree kept from before would repeat old readings) or the
// module is gone.
std::optional<RoastSnapshot> readBrowsedRoastSnapshot(const ConnectionsSet& devices, const std::string& physicalID,
                                                      const std::string& modulePath);

// Keeps a log of every roast of every roaster in the device set, whether its
// panel is open or not: a recorder per device whose tree has a roaster
// module, for as long as the device is browsed (a roast running when the
// device goes away keeps what was recorded).
class RoastKeeper {
public:
    // Roasts of one device: started (a file), sampled, finished.
    struct Listener {
        std::function<void(const std::string& physicalID, const std::string& path)> started;
        std::function<void(const std::string& physicalID, const RoastSample& sample)> sampled;
        std::function<void(const std::string& physicalID, const std::string& path, const std::string& problem)>
            finished;
        std::function<void(const std::string& physicalID, const std::string& error)> notRecorded;
        std::function<void(const std::string& physicalID, bool away)> linkChanged;
    };

    RoastKeeper(Clock& clock, ConnectionsSet& devices, RoastFolder folder, Listener listener = {});
    RoastKeeper(const RoastKeeper&) = delete;
    RoastKeeper& operator=(const RoastKeeper&) = delete;

    const RoastFolder& folder() const { return folder_; }
    // The roast being recorded for the device; none when there is none.
    const RoastRecord* currentRoast(const std::string& physicalID) const;
    // The roast being recorded, else the last one recorded since the
    // application started, for the live chart; none before the first charge.
    const RoastRecord* latestRoast(const std::string& physicalID) const;
    // A roast is being recorded and its roaster is away.
    bool roasterAway(const std::string& physicalID) const;
    // A roast of some roaster is being recorded into that file.
    bool recordingInto(const std::string& path) const;

    // How often the device set is looked at for roasters that came or went.
    static constexpr Millis kLookInterval = 1000;

private:
    void look();

    Clock& clock_;
    ConnectionsSet& devices_;
    RoastFolder folder_;
    Listener listener_;
    std::unique_ptr<Timer> ticker_;
    struct Watched {
        std::string module;
        std::unique_ptr<RoastRecorder> recorder;
    };
    std::map<std::string, Watched> watched_;
};

}  // namespace ferlo
