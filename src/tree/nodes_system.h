#pragma once

#include "base/clock.h"
#include "tree/multi_control_data.h"
#include "tree/node.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ferlo {

class NodeControl;
class NodeItem;
class NodeEnum;

// The on/off switches governing a node: those of its ancestors, nearest first.
// The switches are kept as nodes of the same tree (the cache lives and dies
// with it) so that a deep tree does not hold a copy of every ancestor's path
// for every node.
struct EnablerNodesCache {
    std::string path;
    std::vector<const NodeEnum*> enablers;

    std::vector<std::string> enablerPaths() const;
};

// The tree of one device, built from its browse response. Replaced, never
// edited, when the device is browsed again.
class NodesSystem {
public:
    static constexpr Millis kNodeTickInterval = 500;

    NodesSystem(const std::string& browseResponse, std::string physicalID, Clock& clock);
    ~NodesSystem();
    NodesSystem(const NodesSystem&) = delete;
    NodesSystem& operator=(const NodesSystem&) = delete;

    Node* getNodeFromPath(std::string_view path) const;
    // Applies a value message: "path:{json}" rows separated by CR LF.
    void interpretMessage(const std::string& text);
    // Applies the answer of the "read root" poll, which repeats every value
    // again and again: a row that is byte for byte the node's row of the last
    // poll is skipped (applying it again would change nothing) unless the
    // node's rules make a repeated value count, or another message has
    // written to the node since.
    void interpretPollAnswer(const std::string& text);

    void compileEnablerNodesCache();
    std::vector<std::string> getEnablersOf(const std::string& path) const;
    std::vector<NodeControl*> getControllersOf(const std::string& path) const;
    std::vector<MultiControlNodeData> getMultiControllersCache() const;

    // The node tick: `tasks()` of every node, in browse order.
    void runNodeTasks();

    NodeItem* root = nullptr;
    std::vector<std::unique_ptr<Node>> allNodes;
    std::vector<NodeControl*> controlNodes;
    std::vector<std::string> multiControlPaths;
    std::vector<EnablerNodesCache> enablerCache;
    std::string physicalID;

private:
    void build(const std::string& browseResponse);

    Clock& clock_;
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    // Looked up with views into answers, without copying the path.
    std::unordered_map<std::string, Node*, PathHash, std::equal_to<>> byPath_;
    std::unordered_map<std::string, std::size_t> enablerIndex_;
    std::unique_ptr<Timer> nodeTick_;
    // The last "read root" answer and its rows in order: a device answers the
    // poll in the same order every time, so the rows are compared in place,
    // before any path is looked up.
    struct PolledRow {
        std::size_t offset = 0;
        std::size_t length = 0;
        Node* node = nullptr;  // none: no node has the row's path
        bool current = true;   // false once another answer wrote the node
        // The node reads this row again even when it is unchanged; told by the
        // node when the row was last read. An unchanged row that does not
        // matter is passed over without touching its node at all.
        bool repeatMatters = false;
    };
    std::string lastPoll_;
    std::vector<PolledRow> lastPollRows_;
    // The previous rows' vector, kept for its room: a steady poll allocates
    // nothing.
    std::vector<PolledRow> nextPollRows_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The first child of `folder` that is an enumeration named "on_off" with
// exactly the options "ON" and "OFF".
NodeEnum* findOnOffChild(const Node* folder);
bool isOnOffEnum(const Node* node);

}  // namespace ferlo
