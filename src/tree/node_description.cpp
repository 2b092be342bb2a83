/*
 * Turns a node back into the JSON form that buildNode and interpretField read. The common keys
 * come first, then a chain of type tests adds the keys of the concrete class, with describeValue
 * supplying "value" for both public functions' callers. A new node type needs a branch in each
 * function, or its value comes out as null and its own keys are left out.
 */
#include "tree/node_description.h"

#include "base/text.h"
#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"

namespace ferlo {

// Reports the value field and not a pending candidate, so a change the user has just made is
// absent until it reaches that field.
Json describeValue(const Node& node) {
    if (const auto* n = dynamic_cast<const NodeItem*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeFloat*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeEnum*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeAction*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeArray*>(&node)) {
        std::string text;
        // Reverses the reading in NodeArray::interpretField: byte 172 becomes the character with
        // code 172, which takes two bytes in UTF-8.
        for (auto byte : n->value) appendUtf8(text, byte);
        return text;
    }
    if (const auto* n = dynamic_cast<const NodeList*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeParList*>(&node)) return n->value;
    if (const auto* n = dynamic_cast<const NodeControl*>(&node)) return n->value;
    return Json();
}

Json describeNode(const Node& node) {
    Json d = Json::object();
    // This keyword is what buildNode uses to choose the class again.
    d["type"] = node.typeKeyword();
    d["desc"] = node.desc;
    d["style"] = node.style;
    d["link"] = node.link;
    d["value"] = describeValue(node);
    if (const auto* n = dynamic_cast<const NodeItem*>(&node)) {
        d["def"] = n->def;
        d["item_type"] = n->item_type;
    } else if (const auto* n = dynamic_cast<const NodeFloat*>(&node)) {
        // These numbers must stay doubles: readReal ignores JSON integers, so a limit given as 5
        // instead of 5.0 would be lost on reading.
        d["def"] = n->def;
        d["min"] = n->min;
        d["max"] = n->max;
        d["unit"] = n->unit;
        d["shape"] = n->shape;
        d["inv"] = n->inv ? 1 : 0;  // an integer on the wire; a boolean would be ignored
        d["dec"] = n->dec;
    } else if (const auto* n = dynamic_cast<const NodeEnum*>(&node)) {
        d["def"] = n->def;
        d["options"] = n->options;
    } else if (const auto* n = dynamic_cast<const NodeAction*>(&node)) {
        d["action_type"] = n->action_type;
    } else if (const auto* n = dynamic_cast<const NodeArray*>(&node)) {
        d["enc"] = n->enc;
        d["unit"] = n->unit;
        // Read back with readInteger, so this one has to be an integer, unlike the limits below.
        d["dec"] = n->dec;
        d["min"] = n->min;
        d["max"] = n->max;
    } else if (const auto* n = dynamic_cast<const NodeList*>(&node)) {
        d["item_type"] = n->item_type;
        d["size"] = n->size;
        d["chunk"] = n->chunk;
        d["group"] = n->group;
        d["gzip"] = n->gzip;
        d["move"] = n->move;
    } else if (const auto* n = dynamic_cast<const NodeParList*>(&node)) {
        d["ref"] = n->ref;
    } else if (const auto* n = dynamic_cast<const NodeControl*>(&node)) {
        d["ref"] = n->ref;
        d["src"] = n->src;
    }
    return d;
}

}  // namespace ferlo
