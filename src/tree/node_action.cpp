#include "tree/node_action.h"

#include "base/debug_log.h"
#include "tree/node_write.h"

namespace ferlo {

namespace {
// Keeps the control locked a moment after the answer, so a double tap does not
// run the action twice.
constexpr Millis kUnlockDelay = 333;
}  // namespace

void NodeAction::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        if (v.is_string()) setAndNotify(value, v.get<std::string>());
    } else if (key == "action_type") {
        readText(v, action_type);
    }
}

void NodeAction::lock() {
    locked = true;
    notifyListeners();
}

void NodeAction::unlock() {
    locked = false;
    notifyListeners();
}

void nodeActionTrigger(DeviceDirectory& devices, const std::string& physicalID, const std::string& path) {
    Node* node = devices.getNodeFromPath(physicalID, path);
    if (!node) {
        logLine("nodeActionTrigger. can't find the node.");
        return;
    }
    auto* action = dynamic_cast<NodeAction*>(node);
    if (!action) {
        logLine(std::string("nodeActionTrigger. node is of a wrong runtimeType: ") + node->className());
        return;
    }
    if (action->locked) logLine("nodeActionTrigger. trying to trigger an already locked node. Will proceed anyway.");
    action->lock();

    // The node is looked up again when the delay ends: the tree may have been
    // replaced in the meantime.
    auto unlockLater = [&devices, physicalID, path](const std::string&) {
        devices.clock().callLater(kUnlockDelay, [&devices, physicalID, path] {
            if (auto* again = dynamic_cast<NodeAction*>(devices.getNodeFromPath(physicalID, path))) again->unlock();
        });
    };
    devices.transmitMessage(physicalID, writeCommandPrefix(path) + ":{\"value\":\"run\"}\r\nread " + path, true,
                            unlockLater, unlockLater, writeReplacementKey(path));
}

}  // namespace ferlo
