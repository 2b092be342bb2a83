/*
 * Creates parameter nodes from a type keyword and a JSON description, and applies later messages
 * to them. Both routes go key by key through the virtual interpretField, where a subtype such as
 * NodeFloat first passes the key to the base and then looks at its own keys. The read helpers
 * write a field only when the JSON type fits, so an unfit value leaves the old one standing.
 */
#include "tree/node.h"

#include <climits>

#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"
#include "tree/nodes_system.h"

namespace ferlo {

// A new node's style counts as changed long ago, so nothing animates at creation.
constexpr Millis kStyleAgeAtCreation = 10000;

Node::Node(std::string nodeName, Node* parentNode, const Context& context)
    : name(std::move(nodeName)),
      parent(parentNode),
      physicalID(context.physicalID),
      clock_(context.clock),
      tree_(context.tree) {
    styleChangedAt = clock_->now() - kStyleAgeAtCreation;
    // Computed once from the parent's path, so the parent must be complete first. A child "sys" of
    // "root" gets "root\sys"; a node without a parent has just its name.
    path_ = parent ? parent->getPath() + "\\" + name : name;
}

void Node::interpretField(const std::string& key, const Json& value) {
    if (key == "desc") {
        readText(value, desc);
    } else if (key == "style") {
        // Only a real change restarts the style's age and notifies; repeating the same style does
        // neither. Changes of desc and link are silent.
        if (value.is_string() && value.get_ref<const std::string&>() != style) {
            style = value.get<std::string>();
            styleChangedAt = now();
            notifyListeners();
        }
    } else if (key == "link") {
        readBoolean(value, link);
    }
}

void Node::interpretMessage(std::string_view text) {
    static const std::string kValueKey = "value";
    // A plain value message takes this short way and skips the general parser.
    if (auto value = parseSimpleValueObject(text)) {
        interpretField(kValueKey, *value);
        return;
    }
    interpretObject(parseJson(text));
}

void Node::interpretObject(const Json& object) {
    if (!object.is_object()) return;
    // The order matters where one key reads another: NodeEnum falls back to its current value when
    // "def" is not a text.
    for (const auto& [key, value] : object.items()) interpretField(key, value);
}

bool Node::isAncestorOf(const Node* other, bool inclusive) const {
    if (!other) return false;
    if (inclusive && other == this) return true;
    // The walk starts at the parent, so a node is its own ancestor only through the inclusive test
    // above.
    for (const Node* up = other->parent; up; up = up->parent)
        if (up == this) return true;
    return false;
}

Node* Node::findInSameTree(const std::string& path) const { return tree_ ? tree_->getNodeFromPath(path) : nullptr; }

std::unique_ptr<Node> buildNode(const std::string& type, const Json& description, std::string name, Node* parent,
                                const Node::Context& context) {
    std::unique_ptr<Node> node;
    if (type == "item") {
        node.reset(new NodeItem(std::move(name), parent, context));
    } else if (type == "float") {
        node.reset(new NodeFloat(std::move(name), parent, context));
    } else if (type == "enum") {
        node.reset(new NodeEnum(std::move(name), parent, context));
    } else if (type == "action") {
        node.reset(new NodeAction(std::move(name), parent, context));
    } else if (type == "array") {
        node.reset(new NodeArray(std::move(name), parent, context));
    } else if (type == "list") {
        node.reset(new NodeList(std::move(name), parent, context));
    } else if (type == "plist") {
        node.reset(new NodeParList(std::move(name), parent, context));
    } else if (type == "ctrl") {
        node.reset(new NodeControl(std::move(name), parent, context));
    } else {
        return nullptr;
    }
    // The parent keeps a plain pointer while the caller owns the node. An unknown keyword has
    // returned before this, so it leaves the parent's children unchanged.
    if (parent) parent->children.push_back(node.get());
    for (const auto& [key, value] : description.items())
        if (key != "type") node->interpretField(key, value);
    // Must follow the keys: a description with a missing, empty or non-text "desc" ends up with
    // the name.
    if (node->desc.empty()) node->desc = node->name;
    return node;
}

bool readText(const Json& value, std::string& field) {
    if (!value.is_string()) return false;
    field = value.get<std::string>();
    return true;
}

bool readReal(const Json& value, double& field) {
    // Whole numbers are refused: 5.0 is read, 5 is not.
    if (!value.is_number_float()) return false;
    field = value.get<double>();
    return true;
}

bool readInteger(const Json& value, long long& field) {
    // Tested first because the JSON library also counts unsigned numbers as integers, and the
    // plain read below would not bound them.
    if (value.is_number_unsigned()) {
        // Beyond the signed range: keep the largest value rather than wrap.
        const auto u = value.get<unsigned long long>();
        field = u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
        return true;
    }
    if (!value.is_number_integer()) return false;
    field = value.get<long long>();
    return true;
}

bool readBoolean(const Json& value, bool& field) {
    if (!value.is_boolean()) return false;
    field = value.get<bool>();
    return true;
}

std::vector<std::string> textsOf(const Json& array) {
    std::vector<std::string> texts;
    texts.reserve(array.size());
    // Each element gives one text, whatever its type, so positions match those in the array.
    for (const auto& element : array) texts.push_back(jsonTextForm(element));
    return texts;
}

}  // namespace ferlo
