/*
 * Finds the roaster's module in the node tree and copies its present state into a RoastSnapshot.
 * The path from findRoasterModule is what readRoastSnapshot builds its node paths on; an empty
 * path or a module without a phase node gives no snapshot.
 */
#include "roast/roast_snapshot.h"

#include "base/numbers.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <utility>

namespace ferlo {

namespace {

// A missing node, or one of another type, reads as 0, the same as a real 0.
double numberAt(const NodesSystem& tree, const std::string& path) {
    const auto* node = dynamic_cast<const NodeFloat*>(tree.getNodeFromPath(path));
    return node ? node->getActualValue() : 0.0;
}

}  // namespace

// The first match in the tree's order wins; "" when there is none.
std::string findRoasterModule(const NodesSystem& tree) {
    for (const auto& node : tree.allNodes) {
        const auto* item = dynamic_cast<const NodeItem*>(node.get());
        if (item != nullptr && item->item_type == "module" && item->value == "qorroaster") return item->getPath();
    }
    return "";
}

std::optional<RoastSnapshot> readRoastSnapshot(const NodesSystem& tree, const std::string& modulePath) {
    const auto* phase = dynamic_cast<const NodeEnum*>(tree.getNodeFromPath(modulePath + "\\phase"));
    if (modulePath.empty() || phase == nullptr) return std::nullopt;
    RoastSnapshot snapshot;
    snapshot.phase = phase->getActualValue();
    // The rate of rise has no source here: RoastRecorder::write works it out from the samples.
    static const std::pair<RoastChannel, const char*> kSources[] = {
        {RoastChannel::bt, "\\status_folder\\_tc1"},
        {RoastChannel::et, "\\status_folder\\_tc2"},
        {RoastChannel::ht, "\\status_folder\\_tc3"},
        {RoastChannel::xt, "\\status_folder\\_tc4"},
        {RoastChannel::at, "\\status_folder\\_tc5"},
        {RoastChannel::power, "\\status_folder\\_heatPower"},
        {RoastChannel::airflow, "\\status_folder\\_flowPower"},
        {RoastChannel::drum, "\\status_folder\\_drumSpeed"},
        {RoastChannel::powerSet, "\\manual_folder\\power"},
        {RoastChannel::airflowSet, "\\manual_folder\\airflow"},
        {RoastChannel::drumSet, "\\manual_folder\\drum"},
    };
    for (const auto& [channel, relative] : kSources)
        snapshot.values[static_cast<std::size_t>(channel)] = numberAt(tree, modulePath + relative);
    // Left unset without the node, unlike the values above, so RoastRecorder::readingTime can fall
    // back on its own clock.
    if (const auto* timer = dynamic_cast<const NodeFloat*>(tree.getNodeFromPath(modulePath + "\\_roastingTimer")))
        snapshot.roastTimer = timer->getActualValue();
    if (const auto* alert = dynamic_cast<const NodeItem*>(tree.getNodeFromPath(modulePath + "\\alt")))
        snapshot.alert = alert->getActualValue();
    // For these marks 0 means not set: the recorder takes only values above 0 as events.
    const std::string stats = modulePath + "\\rc_fld\\stats_fld\\";
    snapshot.turningPoint = numberAt(tree, stats + "tp");
    snapshot.dryEnd = numberAt(tree, stats + "maill");
    snapshot.firstCrack = numberAt(tree, stats + "fc");
    snapshot.secondCrack = numberAt(tree, stats + "sc");
    // This setting lies under the root, not under the module. Text that is no whole number from 1
    // to 3600 leaves the snapshot's default window: "45" is taken, "0" is not.
    if (const auto* base = dynamic_cast<const NodeEnum*>(tree.getNodeFromPath("root\\settings\\ror_fld\\rorTb"))) {
        const auto seconds = parseWholeNumber(base->getActualValue());
        if (seconds && *seconds >= 1 && *seconds <= 3600) snapshot.rorBaseSeconds = static_cast<int>(*seconds);
    }
    return snapshot;
}

}  // namespace ferlo
