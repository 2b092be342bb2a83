#pragma once

#include <string>

namespace ferlo {

class Node;

// One node as ferloctl prints it: a JSON object with "path", "type", "desc",
// "style", "link" and the type's fields under their wire names; arrays give
// "value" as byte values and add "numbers", the decoded numbers. Scripts parse
// this: keep it stable.
std::string nodeLine(const Node& node);
// The same with "path" and "value" only (and "numbers" for arrays): what
// watch prints at every change.
std::string nodeValueLine(const Node& node);

}  // namespace ferlo
