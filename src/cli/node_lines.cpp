#include "cli/node_lines.h"

#include "tree/json.h"
#include "tree/node.h"
#include "tree/node_array.h"
#include "tree/node_description.h"

namespace ferlo {

std::string nodeLine(const Node& node) {
    Json out = Json::object();
    out["path"] = node.getPath();
    const auto description = describeNode(node);
    for (const auto& [key, value] : description.items()) out[key] = value;
    if (const auto* array = dynamic_cast<const NodeArray*>(&node)) {
        out["value"] = array->value;
        out["numbers"] = array->getFloatData(false);
    }
    return jsonDump(out);
}

}  // namespace ferlo
