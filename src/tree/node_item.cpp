/*
 * Fills a text node from JSON fields and carries a local edit to the device: the write routine
 * finds the node, sets its candidate, then queues what the node holds.
 */
#include "tree/node_item.h"

#include "base/debug_log.h"
#include "tree/node_write.h"

namespace ferlo {

void NodeItem::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        // A value that is not a string is ignored and the last text stays.
        if (v.is_string()) setAndNotify(value, v.get<std::string>());
    } else if (key == "def") {
        readText(v, def);
    } else if (key == "item_type") {
        readText(v, item_type);
    }
}

void NodeItem::setCandidateValue(std::string text) {
    takeCandidate(std::move(text));
    notifyListeners();
}

void nodeItemTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                          const std::string& text) {
    auto* node = findNodeToWrite<NodeItem>(devices, physicalID, path, "nodeItemTxData");
    if (!node) return;
    node->setCandidateValue(text);
    // Read back after the candidate is set; jsonQuote turns it into the JSON text the write needs.
    queueValueWrite(devices, physicalID, path, jsonQuote(node->getActualValue()));
}

}  // namespace ferlo
