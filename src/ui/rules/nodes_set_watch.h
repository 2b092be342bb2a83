#pragma once

#include "base/change_notifier.h"

#include <functional>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;

// Calls back on any change of a set of nodes of one device, named by path.
// It keeps no node beyond a notification: whenever the device set changes (a
// tree was browsed, a device went) it lets go of every node and looks the
// paths up again, so a view made before its tree existed starts working when
// the tree arrives. Paths that name no node are skipped.
class NodesSetWatch {
public:
    using Changed = std::function<void()>;

    // No physical identifier: watches nothing and never calls back.
    NodesSetWatch(ConnectionsSet& devices, std::string physicalID, std::vector<std::string> paths, Changed changed);

    // A new list is picked up at the next change of the device set.
    void setPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }
    std::size_t watchedNodeCount() const { return nodeSubscriptions_.size(); }

private:
    void subscribe();
    void refresh();

    ConnectionsSet& devices_;
    std::string physicalID_;
    std::vector<std::string> paths_;
    Changed changed_;
    std::vector<Subscription> nodeSubscriptions_;
    Subscription deviceSetSubscription_;  // last: goes first, before the node subscriptions
};

}  // namespace ferlo
