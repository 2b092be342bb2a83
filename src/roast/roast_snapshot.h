#pragma once

#include "roast/roast_record.h"

#include <array>
#include <optional>
#include <string>

namespace ferlo {

class NodesSystem;

// What a roaster shows at one moment, read from its tree.
struct RoastSnapshot {
    std::string phase;
    // Every channel but the rate of rise, which the recorder works out.
    std::array<double, kRoastChannelCount> values{};
    // The device's own marks, in seconds of roast time (0: not yet).
    double turningPoint = 0.0;
    double dryEnd = 0.0;  // where the Maillard action was pressed
    double firstCrack = 0.0;
    double secondCrack = 0.0;
    // The machine's alerts, parted by double spaces ("" when none).
    std::string alert;
    int rorBaseSeconds = 30;  // the rate of rise is the rise over this many seconds
    // The roaster's own clock of the roast (seconds since the charge), when it has one.
    std::optional<double> roastTimer;
};

// The path of the tree's roaster module (an item of item type "module" and
// value "qorroaster"), or "" when the device has none.
std::string findRoasterModule(const NodesSystem& tree);
// None when the module or its phase is gone (a browse in between, another device).
std::optional<RoastSnapshot> readRoastSnapshot(const NodesSystem& tree, const std::string& modulePath);

}  // namespace ferlo
