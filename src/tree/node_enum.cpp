/*
 * Holds one text chosen from a list, fed by the device or by a user's candidate. Device values are
 * taken as they come, while candidates must be among the options. A write sets the candidate first
 * and then sends whatever the node holds as its actual value.
 */
#include "tree/node_enum.h"

#include "tree/node_write.h"

#include <algorithm>

namespace ferlo {

std::unique_ptr<NodeEnum> NodeEnum::fromData(std::vector<std::string> options, std::string value, std::string def,
                                             const std::string& physicalID, Clock& clock) {
    // The node keeps a pointer to the clock, so the clock must outlive it. With no tree, lookups
    // of other nodes give none.
    auto node = std::make_unique<NodeEnum>("builderSelector", nullptr, Context{physicalID, &clock, nullptr});
    node->options = std::move(options);
    node->value = std::move(value);
    node->def = std::move(def);
    // Set by hand because this node does not pass through buildNode.
    node->desc = node->name;
    return node;
}

void NodeEnum::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        if (v.is_string()) setAndNotify(value, v.get<std::string>());
    } else if (key == "def") {
        // A default that is not a text means "whatever is selected now".
        def = v.is_string() ? v.get<std::string>() : value;
    } else if (key == "options") {
        if (v.is_array()) options = textsOf(v);
    }
}

bool NodeEnum::hasOption(const std::string& option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
}

void NodeEnum::setCandidateValue(const std::string& option) {
    // An unknown option leaves the current choice in place; the notification then lets a control
    // return to it.
    if (hasOption(option)) takeCandidate(option);
    notifyListeners();
}

void nodeEnumTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                          const std::string& option) {
    auto* node = findNodeToWrite<NodeEnum>(devices, physicalID, path, "nodeEnumTxData");
    if (!node) return;
    node->setCandidateValue(option);
    // With options "C" and "F", "C" in effect and "K" requested, the text written is "C".
    queueValueWrite(devices, physicalID, path, jsonQuote(node->getActualValue()));
}

}  // namespace ferlo
