#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class Node;

// A range of a folder's children, inclusive at both ends; "" for the first
// (start) or the last (end) child.
struct ChildRange {
    std::string start;
    std::string end;
    friend bool operator==(const ChildRange&, const ChildRange&) = default;
};

// The tab and section items among a folder's children in range; both empty
// when the device is not browsed or the folder is not found.
struct HVFolders {
    std::vector<std::string> tabs;
    std::vector<std::string> sections;
};

// Tab items are the folder controller's (`isTabItem`, session/folder_controller.h).
bool isSectionItem(const Node* node);
HVFolders getHVFolders(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath,
                       const ChildRange& range = {});

// One piece of a folder's layout, top to bottom.
struct LayoutPart {
    enum class Kind {
        structure,   // a nested layout of `folder` at `level` over `range`
        tabStrip,    // the folder's tabs
        tabContent,  // the layout of the tab `folder`
        controls,    // a control set of `folder` over `range`
        section,     // the section item `folder`
    };
    Kind kind = Kind::controls;
    std::string folder;
    ChildRange range;
    int level = 0;
    friend bool operator==(const LayoutPart&, const LayoutPart&) = default;
};

// The tab strip of a folder: which tab shows as selected and whose content shows.
struct TabStrip {
    std::vector<std::string> tabs;
    std::vector<bool> selected;  // the device's selected folder is the tab or under it
    std::string contentFolder;   // the selected tab, else the first tab
    bool anyMini = false;        // a tab in icon style: the strip is taller
    bool separated = false;      // other children follow the tabs: the content is set apart
    double height() const { return anyMini ? 66 : 60; }
};

TabStrip tabStripOf(const ConnectionsSet& devices, const std::string& id, const std::vector<std::string>& tabs);

// Level 0 lays out tabs, sections and controls; 1 sections and controls; 2 and
// more controls only.
std::vector<LayoutPart> structureLayout(const ConnectionsSet& devices, const std::string& id,
                                        const std::string& folderPath, int level, const ChildRange& range = {});

// The control a value node gets in a control set.
enum class ControlKind { preset, parList, item, floatValue, enumeration, action };

struct ControlEntry {
    std::string path;
    ControlKind kind = ControlKind::item;
    std::vector<std::string> enablers;
    friend bool operator==(const ControlEntry&, const ControlEntry&) = default;
};

// A run of controls: the controls in child order, every path the set follows
// (on/off nodes included, which get no control), and the visibility key that
// changes whenever a child of the folder turns visible or invisible.
struct ControlSet {
    std::vector<ControlEntry> controls;
    std::vector<std::string> paths;
    std::string visibilityKey;
    friend bool operator==(const ControlSet&, const ControlSet&) = default;
};

ControlSet buildDSPNodes(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath,
                         const ChildRange& range = {});

// A section's open state: "_av" always, else the user's remembered choice,
// else closed for "_tc" and open otherwise.
bool vFolderOpenCondition(const ConnectionsSet& devices, const std::string& id, const std::string& sectionPath);
bool sectionAlwaysOpen(const ConnectionsSet& devices, const std::string& id, const std::string& sectionPath);

// A folder's on/off node path ("" when none) and whether the folder is on.
std::string folderOnOffPath(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath);
bool folderIsOn(const ConnectionsSet& devices, const std::string& id, const std::string& folderPath);
// The option that toggles the folder's on/off node; none without a valid one.
std::optional<std::string> onOffToggleOption(const ConnectionsSet& devices, const std::string& id,
                                             const std::string& folderPath);

// What a gesture on a tab does.
struct TabGesture {
    bool select = false;
    bool toggle = false;
    friend bool operator==(const TabGesture&, const TabGesture&) = default;
};
// Icon style: a tap selects, and on the selected tab also toggles; a long
// press toggles when there is an on/off node and selects otherwise. Standard
// style: a tap selects.
TabGesture tabTap(bool iconStyle, bool selected);
TabGesture tabLongPress(bool iconStyle, bool hasOnOff);

}  // namespace ferlo
