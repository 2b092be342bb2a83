/*
 * Keeps subscriptions to the nodes behind a list of paths and passes their changes on to one
 * callback. A device-set change renews these subscriptions but does not itself run the callback.
 */
#include "ui/rules/nodes_set_watch.h"

#include "session/connections_set.h"
#include "tree/node.h"

namespace ferlo {

NodesSetWatch::NodesSetWatch(ConnectionsSet& devices, std::string physicalID, std::vector<std::string> paths,
                             Changed changed)
    : devices_(devices), physicalID_(std::move(physicalID)), paths_(std::move(paths)), changed_(std::move(changed)) {
    // Subscribed even when no path resolves yet, since this is what triggers the later lookup.
    deviceSetSubscription_ = devices_.subscribe([this] { refresh(); });
    subscribe();
}

void NodesSetWatch::subscribe() {
    if (physicalID_.empty()) return;
    for (const auto& path : paths_) {
        if (Node* node = devices_.getNodeFromPath(physicalID_, path)) {
            nodeSubscriptions_.push_back(node->subscribe([this] {
                if (changed_) changed_();
            }));
        }
    }
}

void NodesSetWatch::refresh() {
    // Old subscriptions go first; otherwise a node that is still there would be subscribed twice
    // and report each change twice.
    nodeSubscriptions_.clear();
    subscribe();
}

}  // namespace ferlo
