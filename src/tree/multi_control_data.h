#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class Node;
class NodeEnum;
class NodeFloat;
class NodeItem;

// One link slot of a multi-control: which parameter it drives and over what range.
struct MultiControlNodeLink {
    NodeItem* lnk = nullptr;  // value: the target parameter's path, "" when free
    NodeFloat* min = nullptr;
    NodeFloat* max = nullptr;

    // The target path as shown: doubled backslashes collapsed.
    std::string targetText() const;
    bool isFree() const;
};

// A device-side controller driving several parameters. Built on demand from
// the children of a module item whose value is "mctrl"; never kept across redraws.
struct MultiControlNodeData {
    using Lookup = std::function<Node*(const std::string& path)>;

    // None unless src, lrn (exactly "ON"/"OFF") and _st exist with their types.
    static std::optional<MultiControlNodeData> fromTree(const Lookup& lookup, const std::string& modulePath);

    std::string modulePath;
    NodeItem* module = nullptr;
    NodeEnum* src = nullptr;
    NodeEnum* lrn = nullptr;
    NodeFloat* st = nullptr;
    std::vector<NodeFloat*> addressSettings;  // one per source option; none where missing
    std::vector<MultiControlNodeLink> links;

    NodeFloat* getLearnRange() const;
    bool isLearning() const;
    int getNActiveLinks() const;
    bool hasFreeSlot() const;
};

// Collapses every doubled backslash into one until none is left.
std::string collapseDoubledBackslashes(std::string text);

}  // namespace ferlo
