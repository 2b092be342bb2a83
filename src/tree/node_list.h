#pragma once

#include "tree/node.h"

#include <string>
#include <vector>

namespace ferlo {

// The element names of a list kept in device memory (impulse responses,
// presets, amplifier models). Its elements change only through transfers.
class NodeList : public Node {
public:
    NodeList(std::string nodeName, Node* parentNode, const Context& context)
        : Node(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "list"; }
    const char* className() const override { return "NodeList"; }
    void interpretField(const std::string& key, const Json& value) override;
    // Every value of it notifies, changed or not.
    bool unchangedRowsMatter() const override { return true; }

    // "1".."n" without groups; "1A", "1B", "1C", "2A"... with groups.
    std::string elmNumberToGrpString(long long index) const;

    std::vector<std::string> value;
    std::string item_type;
    long long size = 0;
    long long chunk = 0;
    long long group = -1;
    bool gzip = false;
    bool move = false;
};

}  // namespace ferlo
