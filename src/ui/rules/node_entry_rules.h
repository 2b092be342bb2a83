#pragma once

#include "base/clock.h"
#include "ui/rules/nodes_set_watch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;

// A control's presence: hidden while its node is invisible, and drawn as a
// flash (a primary-coloured silhouette) for a moment when it turns visible, or
// when it is created within that moment after its node's style changed.
class NodeEntryState {
public:
    static constexpr Millis kFlashDuration = 667;

    // `changed` runs after every change of `visible()` or `flashing()`.
    NodeEntryState(ConnectionsSet& devices, Clock& clock, std::string physicalID, std::string path,
                   std::function<void()> changed);

    bool visible() const { return visible_; }
    bool flashing() const { return flashing_; }
    // Shown while visible or flashing.
    bool shown() const { return visible_ || flashing_; }

private:
    void nodeChanged();
    void startFlash();

    ConnectionsSet& devices_;
    Clock& clock_;
    std::string physicalID_;
    std::string path_;
    std::function<void()> changed_;
    bool visible_ = false;
    bool flashing_ = false;
    std::unique_ptr<Timer> flashTimer_;
    NodesSetWatch watch_;
};

// A control is greyed while one of its enablers is an on/off node that is not
// on (its pending choice counts); enablers of other kinds are ignored.
bool enablersAllowInput(const ConnectionsSet& devices, const std::string& physicalID,
                        const std::vector<std::string>& enablerPaths);

}  // namespace ferlo
