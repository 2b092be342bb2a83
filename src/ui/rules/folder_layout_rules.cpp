/*
 * Splits a device's folder into the parts a page draws and chooses a control for each child.
 * structureLayout cuts the folder at its tabs and sections into ranges of children; a structure
 * part names a range to be split again at its own level, and a controls part carries the folder
 * and range that buildDSPNodes takes. Ranges are held as paths and looked up in the tree at each
 * call, so no node pointer outlives a call. The other functions settle whether a section is open,
 * whether a folder is on and what gestures on a tab do.
 */
#include "ui/rules/folder_layout_rules.h"

#include "base/text.h"
#include "session/connections_set.h"
#include "session/folder_controller.h"
#include "tree/node.h"
#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_par_list.h"
#include "tree/nodes_utils.h"

#include <algorithm>

namespace ferlo {

namespace {

constexpr std::string_view kSectionKeyword = "vfolder";

const NodeItem* itemOf(const Node* node) { return dynamic_cast<const NodeItem*>(node); }

// Cuts by length without checking the prefix, so callers test isSectionItem first. "vfolder_tc"
// gives "_tc" and plain "vfolder" gives "".
std::string sectionSuffix(const std::string& itemType) {
    return itemType.size() > kSectionKeyword.size() ? itemType.substr(kSectionKeyword.size()) : "";
}

// The children of the folder that lie in the range, in order. Start and end
// are matched by node; a bound that names no child leaves that side open.
std::vector<const Node*> childrenInRange(const Node& folder, const ChildRange& range, bool& startFound) {
    std::vector<const Node*> inRange;
    bool inside = range.start.empty();
    startFound = inside;
    for (const Node* child : folder.children) {
        if (!inside && child->getPath() == range.start) {
            inside = true;
            startFound = true;
        }
        if (inside) inRange.push_back(child);
        // Tested after the child is added, so the end bound belongs to the range, as the start
        // does. Neighbouring ranges therefore share the child they meet at. The end is looked for
        // only once the start has been reached.
        if (inside && !range.end.empty() && child->getPath() == range.end) break;
    }
    return inRange;
}

std::vector<const Node*> childrenInRange(const Node& folder, const ChildRange& range) {
    bool startFound = false;
    return childrenInRange(folder, range, startFound);
}

// The folder in the device's tree: the one browsed now, or the one kept while
// its link is away (the page stays with the device, its controls inactive).
const Node* shownFolder(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath) {
    return devices.getNodeFromPath(id, folderPath);
}

bool isUnderOrSame(const Node* node, const Node* folder) {
    for (; node; node = node->parent) {
        if (node == folder) return true;
    }
    return false;
}

}  // namespace

bool isSectionItem(const Node* node) {
    const auto* item = itemOf(node);
    // A prefix test: "vfolder", "vfolder_av" and "vfolder_tc" all count as sections. A null node
    // or one that is not an item gives false.
    return item && item->item_type.compare(0, kSectionKeyword.size(), kSectionKeyword) == 0;
}

HVFolders getHVFolders(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath,
                       const ChildRange& range) {
    HVFolders found;
    const Node* folder = shownFolder(devices, id, folderPath);
    // A folder that is not found gives empty lists, which structureLayout turns into a single
    // controls part; buildDSPNodes then returns an empty set for it.
    if (!folder) return found;
    for (const Node* child : childrenInRange(*folder, range)) {
        // The tab test comes first, so an item that passed both would be a tab only.
        if (isTabItem(child))
            found.tabs.push_back(child->getPath());
        else if (isSectionItem(child))
            found.sections.push_back(child->getPath());
    }
    return found;
}

TabStrip tabStripOf(const ConnectionsSet& devices, const std::string& id, const std::vector<std::string>& tabs) {
    TabStrip strip;
    strip.tabs = tabs;
    if (tabs.empty()) return strip;
    const Node* selectedFolder = devices.getSelectedFolder(id);
    for (const auto& tab : tabs) {
        const Node* tabNode = devices.getNodeFromPath(id, tab);
        // A tab counts as selected when the selected folder is the tab itself or lies at any depth
        // below it. One entry is added per tab, which keeps selected in step with tabs.
        const bool selected = selectedFolder && tabNode && isUnderOrSame(selectedFolder, tabNode);
        strip.selected.push_back(selected);
        if (selected) strip.contentFolder = tab;  // the last such tab wins
        if (getNodeStyleMode(devices, id, tab) == "mini") strip.anyMini = true;
    }
    // When the selection lies outside these tabs, the first tab's content is shown although no tab
    // is marked selected.
    if (strip.contentFolder.empty()) strip.contentFolder = tabs.front();
    const Node* first = devices.getNodeFromPath(id, tabs.front());
    if (first && first->parent) {
        const auto& siblings = first->parent->children;
        auto it = std::find(siblings.begin(), siblings.end(), first);
        // The search starts at the first tab, so siblings ahead of it do not count: children a,
        // T1, T2 leave separated false, while T1, T2, b set it. Siblings outside the caller's
        // range count as well.
        for (; it != siblings.end(); ++it) {
            if (std::find(tabs.begin(), tabs.end(), (*it)->getPath()) == tabs.end()) {
                strip.separated = true;
                break;
            }
        }
    }
    return strip;
}

std::vector<LayoutPart> structureLayout(const ConnectionsSet& devices, const std::string& id,
                                        const std::string& folderPath, int level, const ChildRange& range) {
    using Kind = LayoutPart::Kind;
    const auto found = getHVFolders(devices, id, folderPath, range);
    std::vector<LayoutPart> parts;
    // Tabs split only below level 1. Both structure parts ask for level 1 because their ranges
    // contain the first tab again; at level 0 they would come back to this branch without end. The
    // tab's content starts again at 0, so it may have tabs of its own.
    if (level < 1 && !found.tabs.empty()) {
        const std::string& firstTab = found.tabs.front();
        const auto strip = tabStripOf(devices, id, found.tabs);
        parts.push_back({Kind::structure, folderPath, {range.start, firstTab}, 1});
        parts.push_back({Kind::tabStrip, folderPath, range, level});
        parts.push_back({Kind::tabContent, strip.contentFolder, {}, 0});
        parts.push_back({Kind::structure, folderPath, {firstTab, range.end}, 1});
        return parts;
    }
    if (level <= 1 && !found.sections.empty()) {
        // Children a, S1, b, S2, c with an open range give five parts: controls up to S1, section
        // S1, controls S1 to S2, section S2, controls from S2 on. Each section is also inside the
        // ranges beside it and comes back from buildDSPNodes as an item, for which
        // itemDrawerSource names no drawer.
        std::string start = range.start;
        for (const auto& section : found.sections) {
            parts.push_back({Kind::controls, folderPath, {start, section}, level});
            parts.push_back({Kind::section, section, {}, level});
            start = section;
        }
        parts.push_back({Kind::controls, folderPath, {start, range.end}, level});
        return parts;
    }
    parts.push_back({Kind::controls, folderPath, range, level});
    return parts;
}

ControlSet buildDSPNodes(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath,
                         const ChildRange& range) {
    ControlSet set;
    const Node* folder = shownFolder(devices, id, folderPath);
    if (!folder) return set;
    const auto inRange = childrenInRange(*folder, range);
    const DeviceConnections* device = devices.getDevice(id);
    for (const Node* child : folder->children) {
        const std::string& path = child->getPath();
        // Built from all the folder's children before the range test, so a change of visibility
        // outside the range changes the key too.
        set.visibilityKey += path + (getNodeVisibility(devices, id, path) ? "true" : "false");
        if (std::find(inRange.begin(), inRange.end(), child) == inRange.end()) continue;

        std::optional<ControlKind> kind;
        if (dynamic_cast<const NodeParList*>(child)) {
            kind = isPresetNode(devices, id, path) ? ControlKind::preset : ControlKind::parList;
        } else if (dynamic_cast<const NodeItem*>(child)) {
            kind = ControlKind::item;
        } else if (dynamic_cast<const NodeFloat*>(child)) {
            kind = ControlKind::floatValue;
        } else if (dynamic_cast<const NodeEnum*>(child)) {
            kind = ControlKind::enumeration;
        } else if (dynamic_cast<const NodeAction*>(child)) {
            kind = ControlKind::action;
        }
        if (!kind) continue;  // arrays, lists, controls and plain nodes get no control
        // Recorded before the on/off test, so a power switch is in paths but has no entry in
        // controls; the two lists cannot be matched by index.
        set.paths.push_back(path);
        // The folder's power switch sits in its tab or section header.
        if (isOnOffNode(devices, id, path)) continue;
        ControlEntry entry{path, *kind, {}};
        if (device) entry.enablers = device->getEnablersOf(path);
        set.controls.push_back(std::move(entry));
    }
    return set;
}

bool sectionAlwaysOpen(const ConnectionsSet& devices, const std::string& id, const std::string& sectionPath) {
    const Node* node = devices.getNodeFromPath(id, sectionPath);
    return isSectionItem(node) && sectionSuffix(itemOf(node)->item_type) == "_av";
}

bool vFolderOpenCondition(const ConnectionsSet& devices, const std::string& id, const std::string& sectionPath) {
    const Node* node = devices.getNodeFromPath(id, sectionPath);
    if (!isSectionItem(node)) return false;
    const std::string suffix = sectionSuffix(itemOf(node)->item_type);
    // The order decides: "_av" is open whatever was remembered, then a remembered state wins, and
    // only without one does the suffix matter, with "_tc" starting closed and the others open.
    if (suffix == "_av") return true;
    if (const auto remembered = devices.getVFolderVisibility(id, sectionPath)) return *remembered;
    return suffix != "_tc";
}

std::string folderOnOffPath(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath) {
    const NodeEnum* onOff = getOnOffNode(devices, id, folderPath);
    return onOff ? onOff->getPath() : "";
}

bool folderIsOn(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath) {
    const NodeEnum* onOff = getOnOffNode(devices, id, folderPath);
    if (!onOff) return true;
    // A folder without a switch is on, and so is one whose switch shows anything but "off" in some
    // mix of cases.
    return toUpper(onOff->getActualValue()) != "OFF";
}

std::optional<std::string> onOffToggleOption(const ConnectionsSet& devices, const std::string& id,
                                             const std::string& folderPath) {
    const NodeEnum* onOff = getOnOffNode(devices, id, folderPath);
    if (!onOff || !isOnOffNode(devices, id, onOff->getPath())) return std::nullopt;
    // Writes the node's own spelling of its options. With OFF, ON the value "OFF" gives "ON", and
    // any other value gives "OFF".
    return onOff->getActualValue() == onOff->options.front() ? onOff->options.back() : onOff->options.front();
}

TabGesture tabTap(bool iconStyle, bool selected) {
    if (iconStyle && selected) return {true, true};
    return {true, false};
}

TabGesture tabLongPress(bool iconStyle, bool hasOnOff) {
    // In icon style exactly one field is set: the second when there is a switch, otherwise the
    // first, which equals a tap on an unselected tab.
    if (!iconStyle) return {false, false};
    return hasOnOff ? TabGesture{false, true} : TabGesture{true, false};
}

}  // namespace ferlo
