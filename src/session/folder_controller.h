#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class Node;
class NodesSystem;

// Which tab the user chose at each level of a device's tree, so that coming
// back to a tab shows the sub-tab chosen under it last time. Keeps node paths
// only: the tree is replaced at every browse and the paths are looked up again.
class FolderController {
public:
    using GetNodesSystem = std::function<NodesSystem*()>;

    static constexpr const char* kTabItemType = "hfolder";

    explicit FolderController(GetNodesSystem getNodesSystem) : getNodesSystem(std::move(getNodesSystem)) {}

    // Selects the tab at `path`, or the tab below it that the history or the
    // first-tab rule leads to.
    void setSelectedFolderPath(const std::string& path);
    // The selected tab's path, none before the first selection.
    std::optional<std::string> getSelectedFolder() const;

    // Selection history: at most one entry per parent folder, in order of
    // selection; the last one is the selected tab.
    std::vector<std::string> _selectedFoldersList;
    std::optional<std::string> rootNodePath;
    // Open (true) or closed state of the collapsible sections, by path.
    std::map<std::string, bool> vFolderVisibility;
    GetNodesSystem getNodesSystem;

private:
    Node* resolve(const std::string& path) const;
    void setNewSelectedPath(const std::string& path);
};

// An item whose item_type is "hfolder": a tab.
bool isTabItem(const Node* node);

}  // namespace ferlo
