#pragma once

#include "base/debug_log.h"
#include "tree/device_directory.h"
#include "tree/node.h"

#include <string>

namespace ferlo {

// The first step of every write routine: the node at `path`, when it exists and
// has the expected type; otherwise the routine's log line and none.
template <typename T>
T* findNodeToWrite(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                   const char* routine) {
    Node* node = devices.getNodeFromPath(physicalID, path);
    if (!node) {
        logLine(std::string(routine) + ". can't find a node to write.");
        return nullptr;
    }
    auto* typed = dynamic_cast<T*>(node);
    if (!typed) logLine(std::string(routine) + ". node is of a wrong runtimeType: " + node->className());
    return typed;
}

// "write PATH:{"value":VALUE}", replacing a still-queued write of the same node.
void queueValueWrite(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                     const std::string& jsonValue, bool forceAsciiCheck = true, MessageCallback onComplete = {},
                     MessageCallback onFail = {});

std::string writeCommandPrefix(const std::string& path);
// What a queued write of the node at `path`, and of no other node, begins with:
// the colon keeps a write to "root\gain" from replacing one to "root\gain2"
// or to a child of a folder "root\gain".
std::string writeReplacementKey(const std::string& path);

// A value that is not a finite number has no JSON form: the write routines
// refuse it with this log line (routine name first) instead of sending it.
bool refuseNonFinite(bool finite, const char* routine);

}  // namespace ferlo
