#pragma once

#include "tree/device_directory.h"
#include "tree/node_with_candidate.h"

#include <string>

namespace ferlo {

// A control binding (a MIDI mapping, a controller link): its value may be
// any JSON value.
class NodeControl : public NodeWithCandidate<Json> {
public:
    NodeControl(std::string nodeName, Node* parentNode, const Context& context)
        : NodeWithCandidate(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "ctrl"; }
    const char* className() const override { return "NodeControl"; }
    void interpretField(const std::string& key, const Json& value) override;
    // A list or object value notifies every time, changed or not.
    bool unchangedRowsMatter() const override { return value.is_array() || value.is_object(); }

    const Json& getActualValue() const { return candidateValue ? *candidateValue : value; }
    void setCandidateValue(Json newValue);

    Json value;  // null until browsed
    std::string ref;
    std::string src;
};

void nodeControlTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                             const Json& value);

// The value as it goes on the wire: compact JSON, numbers in their shortest form.
std::string controlValueText(const Json& value);

}  // namespace ferlo
