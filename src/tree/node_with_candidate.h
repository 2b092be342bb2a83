#pragma once

#include "tree/node.h"

#include <optional>

namespace ferlo {

// A node whose value the user can change locally: the chosen value is shown
// as the candidate until the device confirms it or the candidate expires.
template <typename T>
class NodeWithCandidate : public Node {
public:
    // How long a candidate is shown without the device's confirmation.
    static constexpr Millis kCandidateLifetime = 2999;

    std::optional<T> candidateValue;
    Millis candidateSetAt = 0;

    void tasks() override {
        if (candidateValue && now() - candidateSetAt > kCandidateLifetime) {
            candidateValue.reset();
            notifyListeners();
        }
    }

protected:
    NodeWithCandidate(std::string nodeName, Node* parentNode, const Context& context)
        : Node(std::move(nodeName), parentNode, context), candidateSetAt(now()) {}

    void takeCandidate(T value) {
        candidateValue = std::move(value);
        candidateSetAt = now();
    }
};

}  // namespace ferlo
