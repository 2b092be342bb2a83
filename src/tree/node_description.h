#pragma once

#include "tree/json.h"

namespace ferlo {

class Node;

// A node's description in the browse format: "type", the common keys and the
// type's own keys, in the order the format lists them. Arrays give their data
// as a text of byte characters, as the device sends it.
Json describeNode(const Node& node);
// The "value" of that description alone (null for a node without one).
Json describeValue(const Node& node);

}  // namespace ferlo
