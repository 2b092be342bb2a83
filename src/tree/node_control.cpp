/*
 * Keeps a control binding whose value can be any JSON, and writes new ones to the device. Incoming
 * values are compared by kind first and by content second to decide whether listeners hear of
 * them. A write is stored as the candidate and then sent in its compact JSON form.
 */
#include "tree/node_control.h"

#include "tree/node_write.h"

namespace ferlo {

namespace {

// Integers of either sign count as one kind; reals are another.
int valueKind(const Json& v) {
    // The parser reads 5 as unsigned and -5 as signed, so without this merging a mere change of
    // sign would pass for a change of kind.
    switch (v.type()) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return static_cast<int>(Json::value_t::number_integer);
        default:
            return static_cast<int>(v.type());
    }
}

}  // namespace

void NodeControl::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        // The first value after null also lands here, as does a step from 5 to 5.5.
        if (valueKind(v) != valueKind(value)) {
            value = v;  // a change of kind replaces the value silently
            return;
        }
        // Must be worked out before the assignment below overwrites the old value.
        const bool differs = v.is_array() || v.is_object() || v != value;
        value = v;
        if (differs) notifyListeners();
    } else if (key == "ref") {
        readText(v, ref);
    } else if (key == "src") {
        readText(v, src);
    }
}

void NodeControl::setCandidateValue(Json newValue) {
    takeCandidate(std::move(newValue));
    notifyListeners();
}

std::string controlValueText(const Json& value) { return jsonDump(value); }

void nodeControlTransmitData(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                             const Json& value) {
    auto* node = findNodeToWrite<NodeControl>(devices, physicalID, path, "nodeControlTxData");
    // JSON has no form for infinity or NaN, so such a number stops the write before the candidate
    // changes.
    if (!node || refuseNonFinite(!hasNonFiniteNumber(value), "nodeControlTxData")) return;
    node->setCandidateValue(value);
    queueValueWrite(devices, physicalID, path, controlValueText(node->getActualValue()));
}

}  // namespace ferlo
