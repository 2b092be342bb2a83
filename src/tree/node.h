#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "tree/color.h"
#include "tree/json.h"

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class NodesSystem;

// One parameter of a device's tree. Built from a row of the browse response
// and changed afterwards only by value messages and candidate values.
class Node : public ChangeNotifier {
public:
    struct Context {
        std::string physicalID;
        Clock* clock = nullptr;
        NodesSystem* tree = nullptr;  // none for free-standing nodes
    };

    ~Node() override = default;

    // The type keyword ("item", "float", ...) and the class name used in logs.
    virtual const char* typeKeyword() const = 0;
    virtual const char* className() const = 0;

    // Applies one key of a description or value message. Keys a type does not
    // know, and values of the wrong JSON type, are ignored.
    virtual void interpretField(const std::string& key, const Json& value);
    // Applies every key of a JSON object text in order; anything else changes nothing.
    void interpretMessage(std::string_view text);
    void interpretObject(const Json& object);
    // The periodic step of the node tick.
    virtual void tasks() {}
    // Whether applying the same value text twice can change something (a
    // listener is told every time); such rows are never skipped by the poll.
    virtual bool unchangedRowsMatter() const { return false; }

    const std::string& getPath() const { return path_; }
    bool isAncestorOf(const Node* other, bool inclusive = false) const;

    static std::optional<Color> returnColorFromString(std::string_view text) { return hexStringToColor(text); }
    static std::string returnStringFromColor(const Color& color) { return colorToHexString(color); }

    std::string name;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::string desc;
    bool link = false;
    std::string physicalID;
    std::string style;
    Millis styleChangedAt = 0;

protected:
    Node(std::string nodeName, Node* parentNode, const Context& context);
    Millis now() const { return clock_->now(); }
    // Another node of the same device, or none (free-standing nodes have no tree).
    Node* findInSameTree(const std::string& path) const;

    // Sets `field` and notifies when the new value differs.
    template <typename T>
    void setAndNotify(T& field, T newValue) {
        if (field == newValue) return;
        field = std::move(newValue);
        notifyListeners();
    }

private:
    friend class NodesSystem;
    friend std::unique_ptr<Node> buildNode(const std::string&, const Json&, std::string, Node*, const Context&);

    std::string path_;
    Clock* clock_;
    NodesSystem* tree_;
    // This node's row in the last "read root" answer, while nothing else has
    // written to the node since.
    std::string lastPolledRow_;
};

// Builds a node of the given type keyword, links it as the last child of
// `parent`, applies the description's keys and fills in `desc`. None for an
// unknown keyword.
std::unique_ptr<Node> buildNode(const std::string& type, const Json& description, std::string name, Node* parent,
                                const Node::Context& context);

// Reads `value` into `field` when it has the expected JSON type.
bool readText(const Json& value, std::string& field);
bool readReal(const Json& value, double& field);
bool readInteger(const Json& value, long long& field);
bool readBoolean(const Json& value, bool& field);
// A JSON array's elements in their text form.
std::vector<std::string> textsOf(const Json& array);

}  // namespace ferlo
