#pragma once

#include "tree/device_directory.h"
#include "tree/node_with_candidate.h"

#include <memory>
#include <string>
#include <vector>

namespace ferlo {

// One text out of a list of options.
class NodeEnum : public NodeWithCandidate<std::string> {
public:
    NodeEnum(std::string nodeName, Node* parentNode, const Context& context)
        : NodeWithCandidate(std::move(nodeName), parentNode, context) {}

    // A free-standing enumeration (no parent, no tree), for selectors that are
    // not device parameters.
    static std::unique_ptr<NodeEnum> fromData(std::vector<std::string> options, std::string value, std::string def,
                                              const std::string& physicalID, Clock& clock);

    const char* typeKeyword() const override { return "enum"; }
    const char* className() const override { return "NodeEnum"; }
    void interpretField(const std::string& key, const Json& value) override;

    const std::string& getActualValue() const { return candidateValue ? *candidateValue : value; }
    // Takes the option as candidate when it is one of `options`; notifies in every case.
    void setCandidateValue(const std::string& option);
    bool hasOption(const std::string& option) const;

    std::string value;
    std::string def;
    std::vector<std::string> options;
};

void nodeEnumTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                          const std::string& option);

}  // namespace ferlo
