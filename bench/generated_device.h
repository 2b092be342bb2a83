#pragma once

#include <string>
#include <vector>

namespace ferlo::bench {

// A synthetic device of about `nodeCount` nodes: folders of ten parameters of
// every value type, as a browse response and as the matching "read root" answer.
struct GeneratedDevice {
    std::string browseResponse;
    std::string readRootAnswer;
    std::vector<std::string> browseJsonTexts;  // the JSON part of every browse row
    std::vector<std::string> valueJsonTexts;   // the JSON part of every value row
};

GeneratedDevice generateDevice(int nodeCount);

}  // namespace ferlo::bench
