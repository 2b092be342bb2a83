/*
 * Builds the rows of an equaliser panel from a module's child nodes and maps slider positions back
 * to values. readEqBands is the centre: it finds the module and turns its float children into rows
 * with eqBandRow, and isEqRowOf runs it again to check a path against the tree as it stands at
 * that moment. The rows are copies, so they do not follow later changes of the nodes.
 */
#include "ui/rules/eq_bands_rules.h"

#include "base/numbers.h"
#include "base/text.h"
#include "tree/device_directory.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "ui/rules/span_fraction.h"

#include <algorithm>

namespace ferlo {

EqBandRow eqBandRow(const NodeFloat& node) {
    EqBandRow row;
    row.path = node.getPath();
    row.title = node.desc;
    row.valueText = formatFixed(node.getActualValue(), 1) + node.getUnit();
    row.position = spanFraction(node.getActualValue(), node.min, node.max);
    row.zeroTicks = eqShowsZeroTicks(node.getUnit(), node.min, node.max);
    return row;
}

double eqSliderValue(const NodeFloat& node, double position) {
    // The negated test also catches a NaN bound, which max <= min would let through. Past it, a
    // range of -12 to 12 with position 0.75 gives 6, and a position of 1.5 is held to 1 and gives
    // 12.
    if (!(node.max > node.min)) return node.min;
    return node.min + std::clamp(position, 0.0, 1.0) * (node.max - node.min);
}

bool eqShowsZeroTicks(const std::string& unit, double min, double max) {
    // The unit's case does not matter: -12 to 12 in "dB" gets the marks, -15 to 12 does not.
    return toUpper(unit) == "DB" && max > min && min == -max;
}

std::optional<EqBandsPanel> readEqBands(const DeviceDirectory& devices, const std::string& physicalID,
                                        const std::string& path) {
    // The cast gives null both for a node that is not an item and for a path that finds none, so
    // one test covers both.
    const auto* module = dynamic_cast<const NodeItem*>(devices.getNodeFromPath(physicalID, path));
    if (!module || module->item_type != "module") return std::nullopt;
    EqBandsPanel panel;
    panel.title = module->desc;
    for (const auto* child : module->children) {
        const auto* band = dynamic_cast<const NodeFloat*>(child);
        if (!band) continue;
        // A match at position 0 makes this a prefix test: "band1" passes, "sideband" does not.
        if (band->name.rfind("band", 0) == 0)
            panel.bands.push_back(eqBandRow(*band));
        else if (band->name == "level")
            panel.level = eqBandRow(*band);
    }
    return panel;
}

std::vector<std::string> eqRowPaths(const EqBandsPanel& panel) {
    std::vector<std::string> paths;
    for (const auto& band : panel.bands) paths.push_back(band.path);
    if (panel.level) paths.push_back(panel.level->path);
    return paths;
}

bool isEqRowOf(const DeviceDirectory& devices, const std::string& physicalID, const std::string& modulePath,
               const std::string& path) {
    const auto panel = readEqBands(devices, physicalID, modulePath);
    if (!panel) return false;
    const auto paths = eqRowPaths(*panel);
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace ferlo
