/*
 * Fills a list node from JSON fields and turns element positions into labels.
 */
#include "tree/node_list.h"

namespace ferlo {

void NodeList::interpretField(const std::string& key, const Json& v) {
    Node::interpretField(key, v);
    if (key == "value") {
        // Anything but an array leaves the old names in place and returns before notifying.
        if (!v.is_array()) return;
        value = textsOf(v);
        // A NodeParList following this list passes this notification on to its own listeners.
        notifyListeners();
    } else if (key == "item_type") {
        readText(v, item_type);
    } else if (key == "size") {
        readInteger(v, size);
    } else if (key == "chunk") {
        readInteger(v, chunk);
    } else if (key == "group") {
        readInteger(v, group);
    } else if (key == "gzip") {
        readBoolean(v, gzip);
    } else if (key == "move") {
        readBoolean(v, move);
    }
}

std::string NodeList::elmNumberToGrpString(long long index) const {
    if (index < 0 || index > static_cast<long long>(value.size())) return "";
    if (group < 1) return std::to_string(index + 1);
    static constexpr char letters[] = {'A', 'B', 'C'};
    // Index 4 gives 4 / 3 + 1 = 2 and letter 4 % 3 = 1, so "2B"; without groups it is "5".
    return std::to_string(index / 3 + 1) + letters[index % 3];
}

}  // namespace ferlo
