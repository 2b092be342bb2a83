/*
 * Gathers the nodes of one multi-control module into a single structure and answers questions
 * about its state. The lookup by path either finds all required nodes or yields nothing, so the
 * later queries use them without null checks. Those queries read the nodes' actual values on each
 * call and cache nothing. The structure holds plain pointers into the tree and must not outlive
 * those nodes.
 */
#include "tree/multi_control_data.h"

#include "base/text.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"

#include <algorithm>

namespace ferlo {

// Repeats whole passes until one finds no pair, so a run of any length ends as one backslash: four
// become two, then one.
std::string collapseDoubledBackslashes(std::string text) {
    std::string out;
    while (true) {
        out.clear();
        out.reserve(text.size());
        bool changed = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
                out.push_back('\\');
                ++i;
                changed = true;
            } else {
                out.push_back(text[i]);
            }
        }
        if (!changed) return out;
        text.swap(out);
    }
}

std::string MultiControlNodeLink::targetText() const {
    return lnk ? collapseDoubledBackslashes(lnk->getActualValue()) : "";
}

// A missing target node counts as free, just like an empty value.
bool MultiControlNodeLink::isFree() const { return !lnk || lnk->getActualValue().empty(); }

std::optional<MultiControlNodeData> MultiControlNodeData::fromTree(const Lookup& lookup,
                                                                   const std::string& modulePath) {
    MultiControlNodeData data;
    data.modulePath = modulePath;
    data.module = dynamic_cast<NodeItem*>(lookup(modulePath));
    data.src = dynamic_cast<NodeEnum*>(lookup(modulePath + "\\src"));
    data.lrn = dynamic_cast<NodeEnum*>(lookup(modulePath + "\\lrn"));
    data.st = dynamic_cast<NodeFloat*>(lookup(modulePath + "\\_st"));
    if (!data.module || !data.src || !data.lrn || !data.st) return std::nullopt;
    // The order counts too: "OFF", "ON" is refused.
    if (data.lrn->options != std::vector<std::string>{"ON", "OFF"}) return std::nullopt;

    for (std::size_t i = 0; i < data.src->options.size(); ++i) {
        const auto exact = "opt" + std::to_string(i);
        NodeFloat* setting = nullptr;
        for (auto* child : data.module->children) {
            auto* f = dynamic_cast<NodeFloat*>(child);
            // The underscore keeps "opt1" from also matching "opt10", while "opt1_x" still belongs
            // to option 1.
            if (f && (f->name == exact || startsWith(f->name, exact + "_"))) {
                setting = f;
                break;
            }
        }
        // Pushed even when null, so that position i here stays the setting of option i in src.
        data.addressSettings.push_back(setting);
    }
    for (auto* child : data.module->children) {
        if (!startsWith(child->name, "lnk") || !dynamic_cast<NodeItem*>(child)) continue;
        MultiControlNodeLink slot;
        for (auto* part : child->children) {
            // The first child of the right name and type wins; one of the wrong type leaves the
            // pointer null for a later one to fill.
            if (part->name == "min" && !slot.min) slot.min = dynamic_cast<NodeFloat*>(part);
            if (part->name == "max" && !slot.max) slot.max = dynamic_cast<NodeFloat*>(part);
            if (part->name == "lnk" && !slot.lnk) slot.lnk = dynamic_cast<NodeItem*>(part);
        }
        // Incomplete slots are dropped, so every entry in links has all three nodes.
        if (slot.min && slot.max && slot.lnk) data.links.push_back(slot);
    }
    return data;
}

NodeFloat* MultiControlNodeData::getLearnRange() const {
    const auto& shown = src->getActualValue();
    const auto it = std::find(src->options.begin(), src->options.end(), shown);
    // A value that is not among the options has no range. Null also comes back when the chosen
    // option has no setting node, and isLearning() is then false even with lrn at "ON".
    if (it == src->options.end()) return nullptr;
    const auto index = static_cast<std::size_t>(it - src->options.begin());
    return index < addressSettings.size() ? addressSettings[index] : nullptr;
}

bool MultiControlNodeData::isLearning() const { return getLearnRange() && lrn->getActualValue() == "ON"; }

int MultiControlNodeData::getNActiveLinks() const {
    return static_cast<int>(std::count_if(links.begin(), links.end(), [](const auto& l) { return !l.isFree(); }));
}

bool MultiControlNodeData::hasFreeSlot() const {
    return std::any_of(links.begin(), links.end(), [](const auto& l) { return l.isFree(); });
}

}  // namespace ferlo
