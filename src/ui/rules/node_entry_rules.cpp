/*
 * Tracks whether a control is visible and whether it is flashing, and reports changes through one
 * callback. Node changes arrive through watch_ at nodeChanged, which recomputes visibility and may
 * start a timed flash. A separate check decides whether a control's enablers let it take input.
 */
#include "ui/rules/node_entry_rules.h"

#include "session/connections_set.h"
#include "tree/node.h"
#include "tree/nodes_utils.h"

namespace ferlo {

NodeEntryState::NodeEntryState(ConnectionsSet& devices, Clock& clock, std::string physicalID, std::string path,
                               std::function<void()> changed)
    : devices_(devices),
      clock_(clock),
      physicalID_(std::move(physicalID)),
      path_(std::move(path)),
      changed_(std::move(changed)),
      visible_(getNodeVisibility(devices_, physicalID_, path_)),
      watch_(devices_, physicalID_, {path_}, [this] { nodeChanged(); }) {
    const Node* node = devices_.getNodeFromPath(physicalID_, path_);
    // A control made afresh because its folder just turned visible flashes too.
    if (node && visible_ && clock_.now() - node->styleChangedAt < kFlashDuration) startFlash();
}

void NodeEntryState::startFlash() {
    flashing_ = true;
    // A new flash replaces the stored timer, so flashTimer_ holds only the latest one.
    flashTimer_ = clock_.startSingleShot(kFlashDuration, [this] {
        flashing_ = false;
        if (changed_) changed_();
    });
}

void NodeEntryState::nodeChanged() {
    const bool nowVisible = getNodeVisibility(devices_, physicalID_, path_);
    // Only the step from hidden to visible flashes. The flash starts before the callback below, so
    // the callback sees both states up to date. Hiding does not end a running flash, and shown()
    // stays true until its timer fires.
    if (nowVisible && !visible_) startFlash();
    visible_ = nowVisible;
    if (changed_) changed_();
}

bool enablersAllowInput(const ConnectionsSet& devices, const std::string& physicalID,
                        const std::vector<std::string>& enablerPaths) {
    for (const auto& path : enablerPaths) {
        // The first on/off enabler that is not active decides; an empty list allows input.
        if (isOnOffNode(devices, physicalID, path) && !onOffNodeIsActive(devices, physicalID, path)) return false;
    }
    return true;
}

}  // namespace ferlo
