#pragma once

#include <string>

namespace ferlo {

// A long step a screen shows on a card while it runs.
struct ProcessDescriptor {
    std::string title;
    std::string subtitle;
    std::string icon;       // a Material Icons ligature name
    double progress = 0.0;  // 0 … 1

    bool operator==(const ProcessDescriptor&) const = default;
};

}  // namespace ferlo
