#include "tree/nodes_system.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "tree/multi_control_data.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_item.h"
#include "tree/secret_nodes.h"

#include <string_view>
#include <utility>

namespace ferlo {

namespace {

// Calls `row` for every CR LF separated row until it returns false.
template <typename RowHandler>
void forEachRow(std::string_view text, RowHandler&& row) {
    std::size_t start = 0;
    while (true) {
        const auto end = text.find("\r\n", start);
        const auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!row(line) || end == std::string_view::npos) return;
        start = end + 2;
    }
}

}  // namespace

NodesSystem::NodesSystem(const std::string& browseResponse, std::string id, Clock& clock)
    : physicalID(std::move(id)), clock_(clock) {
    build(browseResponse);
    nodeTick_ = clock_.startPeriodic(kNodeTickInterval, [this] { runNodeTasks(); });
}

NodesSystem::~NodesSystem() { *alive_ = false; }

void NodesSystem::build(const std::string& browseResponse) {
    const Node::Context context{physicalID, &clock_, this};
    forEachRow(browseResponse, [&](std::string_view row) {
        if (row.empty()) return false;
        const auto colon = row.find(':');
        if (colon == std::string_view::npos || colon + 1 == row.size()) return false;
        const std::string path(row.substr(0, colon));
        const auto jsonText = row.substr(colon + 1);

        const auto description = parseJson(jsonText);
        if (!description.is_object()) {
            // A secret item's row may be cut short right inside its value.
            logLine("NodesSystem: error in parsing jsonMap from message content: " +
                    (isSecretPath(path) ? std::string(kMaskedValue) : std::string(jsonText)));
            return true;
        }
        const auto typeKey = description.find("type");
        if (typeKey == description.end()) return false;
        const auto type = jsonTextForm(*typeKey);
        if (type.empty()) return false;

        if (path == "root") {
            if (type != "item") return true;
            auto node = buildNode(type, description, "root", nullptr, context);
            root = static_cast<NodeItem*>(node.get());
            // A new root starts a new tree: what hung below the old one is no
            // longer reachable by path.
            byPath_.clear();
            byPath_.emplace("root", root);
            allNodes.push_back(std::move(node));
            return true;
        }
        if (!root) return true;
        const auto lastSeparator = path.rfind('\\');
        if (lastSeparator == std::string::npos) return true;
        if (byPath_.count(path)) return true;
        const auto parentIt = byPath_.find(path.substr(0, lastSeparator));
        if (parentIt == byPath_.end()) return true;

        auto node = buildNode(type, description, path.substr(lastSeparator + 1), parentIt->second, context);
        if (!node) return true;
        byPath_.emplace(path, node.get());
        if (auto* item = dynamic_cast<NodeItem*>(node.get()); item && item->item_type == "module" &&
                                                              item->value == "mctrl") {
            multiControlPaths.push_back(path);
        }
        if (auto* control = dynamic_cast<NodeControl*>(node.get())) controlNodes.push_back(control);
        allNodes.push_back(std::move(node));
        return true;
    });
}

Node* NodesSystem::getNodeFromPath(std::string_view path) const {
    // Every path in the table begins with "root": anything else is not found.
    if (!root) return nullptr;
    const auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second;
}

namespace {

// Calls `apply(row, offset, colon)` for each row of a value message that has a
// value after its path (`colon` is where the path ends) until a row without
// one, which ends the message.
template <typename Apply>
void forEachValueRow(std::string_view text, Apply&& apply) {
    std::size_t offset = 0;
    forEachRow(text, [&](std::string_view row) {
        const auto at = offset;
        offset += row.size() + 2;
        const auto colon = row.find(':');
        if (colon == std::string_view::npos) return true;
        if (colon + 1 == row.size()) return false;
        apply(row, at, colon);
        return true;
    });
}

}  // namespace

void NodesSystem::interpretMessage(const std::string& text) {
    forEachValueRow(text, [this](std::string_view row, std::size_t, std::size_t colon) {
        Node* node = getNodeFromPath(row.substr(0, colon));
        if (!node) return;
        // The poll's copy of this row no longer tells what the node holds.
        if (node->pollRow_ < lastPollRows_.size() && lastPollRows_[node->pollRow_].node == node)
            lastPollRows_[node->pollRow_].current = false;
        node->interpretMessage(row.substr(colon + 1));
    });
}

void NodesSystem::interpretPollAnswer(const std::string& text) {
    // The spare vector's room is reused; a listener that read another answer
    // from inside this one would find it taken and start an empty one.
    auto rows = std::move(nextPollRows_);
    rows.clear();
    rows.reserve(lastPollRows_.size());
    forEachValueRow(text, [&](std::string_view row, std::size_t offset, std::size_t colon) {
        const auto index = rows.size();
        if (index < lastPollRows_.size()) {
            const auto& before = lastPollRows_[index];
            if (before.current && std::string_view(lastPoll_).substr(before.offset, before.length) == row) {
                rows.push_back(PolledRow{offset, row.size(), before.node, true, before.repeatMatters});
                if (!before.node || !before.repeatMatters) return;
            }
        }
        if (rows.size() == index) rows.push_back(PolledRow{offset, row.size(), getNodeFromPath(row.substr(0, colon)), true});
        Node* node = rows.back().node;
        if (!node) return;
        node->pollRow_ = index;
        node->interpretMessage(row.substr(colon + 1));
        rows[index].repeatMatters = node->unchangedRowsMatter();
    });
    lastPoll_.assign(text);
    nextPollRows_ = std::exchange(lastPollRows_, std::move(rows));
}

bool isOnOffEnum(const Node* node) {
    const auto* e = dynamic_cast<const NodeEnum*>(node);
    return e && e->name == "on_off" && e->options.size() == 2 && e->options.front() == "ON" &&
           e->options.back() == "OFF";
}

NodeEnum* findOnOffChild(const Node* folder) {
    if (!folder) return nullptr;
    for (auto* child : folder->children)
        if (isOnOffEnum(child)) return static_cast<NodeEnum*>(child);
    return nullptr;
}

std::vector<std::string> EnablerNodesCache::enablerPaths() const {
    std::vector<std::string> paths;
    paths.reserve(enablers.size());
    for (const auto* node : enablers) paths.push_back(node->getPath());
    return paths;
}

void NodesSystem::compileEnablerNodesCache() {
    enablerCache.clear();
    enablerIndex_.clear();
    // Parents come before their children in allNodes, so a node's list is its
    // parent's switch followed by its parent's own list.
    std::unordered_map<const Node*, std::size_t> recordOf;
    // Each folder's switch is looked for once: searching the children again for
    // every child made a large folder cost the square of its size.
    std::unordered_map<const Node*, const NodeEnum*> onOffOf;
    for (const auto& node : allNodes) {
        const Node* parent = node->parent;
        if (!parent) continue;
        EnablerNodesCache record{node->getPath(), {}};
        auto [found, isNew] = onOffOf.try_emplace(parent, nullptr);
        if (isNew) found->second = findOnOffChild(parent);
        if (const auto* onOff = found->second) record.enablers.push_back(onOff);
        if (const auto it = recordOf.find(parent); it != recordOf.end()) {
            const auto& inherited = enablerCache[it->second].enablers;
            record.enablers.insert(record.enablers.end(), inherited.begin(), inherited.end());
        }
        if (record.enablers.empty()) continue;
        recordOf.emplace(node.get(), enablerCache.size());
        // Of two records for one path (a replaced root), the first is the one found.
        enablerIndex_.emplace(record.path, enablerCache.size());
        enablerCache.push_back(std::move(record));
    }
}

std::vector<std::string> NodesSystem::getEnablersOf(const std::string& path) const {
    const auto it = enablerIndex_.find(path);
    return it == enablerIndex_.end() ? std::vector<std::string>{} : enablerCache[it->second].enablerPaths();
}

std::vector<NodeControl*> NodesSystem::getControllersOf(const std::string& path) const {
    std::vector<NodeControl*> found;
    for (auto* control : controlNodes)
        if (control->ref == path) found.push_back(control);
    return found;
}

std::vector<MultiControlNodeData> NodesSystem::getMultiControllersCache() const {
    std::vector<MultiControlNodeData> found;
    for (const auto& path : multiControlPaths)
        if (auto data = MultiControlNodeData::fromTree([this](const std::string& p) { return getNodeFromPath(p); }, path))
            found.push_back(std::move(*data));
    return found;
}

void NodesSystem::runNodeTasks() {
    // A listener called from a task may replace (destroy) this tree.
    auto alive = alive_;
    for (std::size_t i = 0; *alive && i < allNodes.size(); ++i) allNodes[i]->tasks();
}

}  // namespace ferlo
