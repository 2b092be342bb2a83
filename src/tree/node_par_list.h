#pragma once

#include "tree/device_directory.h"
#include "tree/node_with_candidate.h"

#include <string>
#include <vector>

namespace ferlo {

class NodeList;

// A parameter whose value is one element of a list of the same device (the
// node at `ref`).
class NodeParList : public NodeWithCandidate<std::string> {
public:
    NodeParList(std::string nodeName, Node* parentNode, const Context& context)
        : NodeWithCandidate(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "plist"; }
    const char* className() const override { return "NodeParList"; }
    void interpretField(const std::string& key, const Json& value) override;

    const std::string& getActualValue() const { return candidateValue ? *candidateValue : value; }
    std::vector<std::string> getAllOptions() const;
    std::vector<std::string> getAllNonEmptyOptions() const;
    std::size_t getNElements() const;
    std::size_t getNValidElements() const;
    void setCandidateValue(const std::string& element);

    std::string value;
    std::string ref;

private:
    // Looked up by path on every use: the list is never kept.
    const NodeList* referencedList() const;
    Subscription listSubscription_;
};

void nodeParListTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                             const std::string& element);

}  // namespace ferlo
