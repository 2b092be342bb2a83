#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class DeviceDirectory;
class NodeFloat;

// One row of the equaliser panel: a band gain or the output level.
struct EqBandRow {
    std::string path;
    std::string title;      // the node's desc
    std::string valueText;  // one decimal and the unit, whatever the node's precision
    double position = 0;    // along the slider, in [0, 1]
    bool zeroTicks = false;
};

struct EqBandsPanel {
    std::string title;
    std::vector<EqBandRow> bands;
    std::optional<EqBandRow> level;
};

// The equaliser module item at `path`: its float children named "band..." in
// child order, and the last float child named exactly "level". Read afresh at
// every call (the tree is replaced at every browse); none when the path names
// no module item, so a missing module draws nothing.
std::optional<EqBandsPanel> readEqBands(const DeviceDirectory& devices, const std::string& physicalID,
                                        const std::string& path);

// The paths a panel follows: the bands', then the level's.
std::vector<std::string> eqRowPaths(const EqBandsPanel& panel);

EqBandRow eqBandRow(const NodeFloat& node);
// Linear along the node's range: the curve of the general float control is not
// used here. A range with max <= min sits at the left end and writes min.
double eqSliderValue(const NodeFloat& node, double position);
// The zero marks belong to a dB range that is symmetric about 0.
bool eqShowsZeroTicks(const std::string& unit, double min, double max);

// Whether `path` names a band or the level of the module at `modulePath`, so
// a write is never aimed at some other node the view was handed.
bool isEqRowOf(const DeviceDirectory& devices, const std::string& physicalID, const std::string& modulePath,
               const std::string& path);

}  // namespace ferlo
