/*
 * Picks which tab of a device's tree is shown and remembers the choice made under each parent. A
 * request first searches the history, newest entry first, for a choice that belongs to the
 * requested node; otherwise it walks down first tabs until it reaches a tab without tab children.
 * Both ways end in setNewSelectedPath, which rewrites the history so that its last entry is the
 * selection. Paths are resolved afresh at each use, and a request that leads nowhere is logged and
 * leaves the history as it was.
 */
#include "session/folder_controller.h"

#include "base/debug_log.h"
#include "tree/node_item.h"
#include "tree/nodes_system.h"

#include <algorithm>

namespace ferlo {

bool isTabItem(const Node* node) {
    const auto* item = dynamic_cast<const NodeItem*>(node);
    return item != nullptr && item->item_type == FolderController::kTabItemType;
}

Node* FolderController::resolve(const std::string& path) const {
    NodesSystem* tree = getNodesSystem ? getNodesSystem() : nullptr;
    return tree == nullptr ? nullptr : tree->getNodeFromPath(path);
}

std::optional<std::string> FolderController::getSelectedFolder() const {
    if (_selectedFoldersList.empty()) return std::nullopt;
    return _selectedFoldersList.back();
}

void FolderController::setSelectedFolderPath(const std::string& path) {
    // Going down along first tabs: each round handles one level, so a tree
    // bounds it.
    std::string requestedPath = path;
    while (true) {
        const Node* requested = resolve(requestedPath);
        if (requested == nullptr) {
            logLine("FolderController - setSelectedFolderPath: invalid node as argument");
            return;
        }

        // Back to a tab already visited: the sub-tab chosen under it last.
        for (auto it = _selectedFoldersList.rbegin(); it != _selectedFoldersList.rend(); ++it) {
            const Node* visited = resolve(*it);
            if (visited == nullptr) {
                logLine("FolderController - setSelectedFolderPath: invalid nodePath in _selectedFoldersList.");
                continue;
            }
            if (requested->isAncestorOf(visited, true)) {
                // The copy is needed: setNewSelectedPath takes a reference and erases entries
                // before it appends the path, so a reference into the list would no longer hold
                // it.
                setNewSelectedPath(std::string(*it));
                return;
            }
        }

        const auto firstTab = std::find_if(requested->children.begin(), requested->children.end(),
                                           [](Node* child) { return isTabItem(child); });
        if (firstTab != requested->children.end()) {
            requestedPath = (*firstTab)->getPath();
            continue;
        }
        if (isTabItem(requested)) {
            setNewSelectedPath(requestedPath);
            return;
        }
        logLine("FolderController - setSelectedFolder: failed.");
        return;
    }
}

void FolderController::setNewSelectedPath(const std::string& path) {
    const Node* selected = resolve(path);
    if (selected == nullptr) {
        logLine("FolderController - _setNewSelectedPath: invalid node as argument");
        return;
    }
    // Selecting B beside A turns [A, A/x] into [A/x, B]: A/x has another parent and stays, so
    // asking for A later brings A/x back.
    std::erase_if(_selectedFoldersList, [&](const std::string& entry) {
        const Node* node = resolve(entry);
        if (node == nullptr) {
            logLine(
                "FolderController - _setNewSelectedPath: invalid nodePath in _selectedFoldersList. will delete it.");
            return true;
        }
        return node->parent == selected->parent;
    });
    _selectedFoldersList.push_back(path);
}

}  // namespace ferlo
