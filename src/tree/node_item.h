/*
 * Declares a text node with two layers: the value read from the device and a local candidate laid
 * over it. Until the inherited tasks() drops an expired candidate, getActualValue prefers it to
 * the stored value.
 */
#pragma once

#include "tree/device_directory.h"
#include "tree/node_with_candidate.h"

namespace ferlo {

// A text value; folders, panels and colours are items too (see `item_type`).
class NodeItem : public NodeWithCandidate<std::string> {
public:
    NodeItem(std::string nodeName, Node* parentNode, const Context& context)
        : NodeWithCandidate(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "item"; }
    const char* className() const override { return "NodeItem"; }
    void interpretField(const std::string& key, const Json& value) override;

    // The reference points into the node and dangles once the candidate is dropped, so copy it
    // before anything that may run tasks().
    const std::string& getActualValue() const { return candidateValue ? *candidateValue : value; }
    void setCandidateValue(std::string text);

    std::string value;
    std::string def;
    std::string item_type;
};

void nodeItemTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                          const std::string& text);

}  // namespace ferlo
