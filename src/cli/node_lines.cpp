#include "cli/node_lines.h"

#include "tree/json.h"
#include "tree/node.h"
#include "tree/node_array.h"
#include "tree/node_description.h"

namespace ferlo {

namespace {

// Arrays print their bytes as numbers, and the numbers they encode.
void printableArray(const Node& node, Json& out) {
    if (const auto* array = dynamic_cast<const NodeArray*>(&node)) {
        out["value"] = array->value;
        out["numbers"] = array->getFloatData(false);
    }
}

}  // namespace

std::string nodeLine(const Node& node) {
    Json out = Json::object();
    out["path"] = node.getPath();
    const auto description = describeNode(node);
    for (const auto& [key, value] : description.items()) out[key] = value;
    printableArray(node, out);
    return jsonDump(out);
}

std::string nodeValueLine(const Node& node) {
    if (dynamic_cast<const NodeArray*>(&node)) {
        Json out = Json::object();
        out["path"] = node.getPath();
        printableArray(node, out);
        return jsonDump(out);
    }
    // Printed at every change: written out directly rather than through an object.
    return "{\"path\":" + jsonQuote(node.getPath()) + ",\"value\":" + jsonDump(describeValue(node)) + "}";
}

}  // namespace ferlo
