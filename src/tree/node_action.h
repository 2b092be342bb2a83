#pragma once

#include "tree/device_directory.h"
#include "tree/node.h"

namespace ferlo {

// A command the device runs; locked from its trigger until shortly after the
// device has answered.
class NodeAction : public Node {
public:
    NodeAction(std::string nodeName, Node* parentNode, const Context& context)
        : Node(std::move(nodeName), parentNode, context) {}

    const char* typeKeyword() const override { return "action"; }
    const char* className() const override { return "NodeAction"; }
    void interpretField(const std::string& key, const Json& value) override;

    void lock();
    void unlock();
    bool isIdle() const { return !locked && value == "idle"; }

    bool locked = false;
    std::string value;
    std::string action_type;
};

// Queues "write PATH:{"value":"run"}" and "read PATH" as one message.
void nodeActionTrigger(DeviceDirectory& devices, const std::string& physicalID, const std::string& path);

}  // namespace ferlo
