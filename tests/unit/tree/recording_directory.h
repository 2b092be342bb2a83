/*
 * Stands in for the live devices so that tree tests run without any transport. A test adds a
 * device from browse text, runs a write routine against the directory, then reads the queue or
 * calls a stored callback to play the device's answer. Trees and tests share one virtual clock, so
 * timed behaviour moves only when a test advances it.
 */
#pragma once

#include "base/virtual_clock.h"
#include "tree/device_directory.h"
#include "tree/nodes_system.h"
#include "test_support.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo::testing {

// A device set stand-in: trees by physical identifier, and a queue that
// records what the write routines send (with the replace-in-place rule).
class RecordingDirectory : public DeviceDirectory {
public:
    struct Sent {
        std::string text;
        bool forceAsciiCheck;
        MessageCallback onComplete, onFail;
        std::optional<std::string> replaceIfStartsWith;
    };

    NodesSystem& addDevice(const std::string& id, const std::string& browseResponse) {
        auto tree = std::make_unique<NodesSystem>(browseResponse, id, clock_);
        auto& ref = *tree;
        // The reference taken above stays valid, because moving a unique_ptr leaves its object in
        // place. Adding a known identifier again destroys its old tree.
        trees_[id] = std::move(tree);
        ref.compileEnablerNodesCache();
        return ref;
    }

    Node* getNodeFromPath(const std::string& id, const std::string& path) const override {
        const auto it = trees_.find(id);
        return it == trees_.end() ? nullptr : it->second->getNodeFromPath(path);
    }

    void transmitMessage(const std::string&, const std::string& text, bool forceAsciiCheck, MessageCallback onComplete,
                         MessageCallback onFail, std::optional<std::string> replaceIfStartsWith) override {
        if (replaceIfStartsWith) {
            bool replaced = false;
            for (auto& queued : queue)
                if (queued.text.rfind(*replaceIfStartsWith, 0) == 0) {
                    // The overwritten message's callbacks are dropped without being called. The
                    // new ones are copied, not moved, since several entries may match.
                    queued = {text, forceAsciiCheck, onComplete, onFail, replaceIfStartsWith};
                    replaced = true;
                }
            if (replaced) return;
        }
        queue.push_back({text, forceAsciiCheck, std::move(onComplete), std::move(onFail), replaceIfStartsWith});
    }

    std::optional<std::string> getCachedBrowseResponse(const std::string& id) const override {
        const auto it = cachedBrowse.find(id);
        if (it == cachedBrowse.end()) return std::nullopt;
        return it->second;
    }

    Clock& clock() override { return clock_; }
    VirtualClock& virtualClock() { return clock_; }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : queue) out.push_back(s.text);
        return out;
    }

    std::vector<Sent> queue;
    std::map<std::string, std::string> cachedBrowse;

private:
    // Declared before the trees, so it is destroyed after the nodes systems that were given it.
    VirtualClock clock_{1'000'000};
    std::map<std::string, std::unique_ptr<NodesSystem>> trees_;
};

}  // namespace ferlo::testing
