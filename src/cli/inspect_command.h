#pragma once

#include <string>
#include <vector>

namespace ferlo {

// Builds a tree from a saved browse response, applies value messages in order
// and gives one JSON line per node in browse order.
std::vector<std::string> inspectTree(const std::string& browseResponse, const std::vector<std::string>& valueMessages);

// Text as the tree reads it: UTF-8 as it stands, anything else taken as the
// device's one-byte characters; bare LF rows become CR LF rows.
std::string normaliseSavedResponse(std::string text);

int runInspectCommand(const std::vector<std::string>& args);

}  // namespace ferlo
