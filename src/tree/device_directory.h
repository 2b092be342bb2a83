#pragma once

#include "base/clock.h"

#include <functional>
#include <optional>
#include <string>

namespace ferlo {

class Node;

// Called with the answer text (onComplete) or "" (onFail).
using MessageCallback = std::function<void(const std::string&)>;

// What the tree's write routines and queries need of the device set: find a
// node of a device, queue a message on it, and the cached browse response the
// local store keeps. The device set implements it; tests record through it.
class DeviceDirectory {
public:
    virtual ~DeviceDirectory() = default;

    virtual Node* getNodeFromPath(const std::string& physicalID, const std::string& path) const = 0;

    // Queues `text` on every connection of the device. With `replaceIfStartsWith`
    // a queued message beginning with it is overwritten instead of appending.
    virtual void transmitMessage(const std::string& physicalID, const std::string& text, bool forceAsciiCheck = true,
                                 MessageCallback onComplete = {}, MessageCallback onFail = {},
                                 std::optional<std::string> replaceIfStartsWith = std::nullopt) = 0;

    // The last browse response stored for the device, if any.
    virtual std::optional<std::string> getCachedBrowseResponse(const std::string& physicalID) const = 0;

    virtual Clock& clock() = 0;
};

}  // namespace ferlo
