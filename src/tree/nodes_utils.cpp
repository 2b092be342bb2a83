/*
 * Answers a view's questions about one device by finding nodes through a device id and a
 * backslash-separated path, then reading their value, style or type. Where a certain node type is
 * needed, the lookup goes through one checked cast. The style questions share one parser of
 * "key:value;" text, and two of them climb the parent chain until some ancestor decides. The
 * colour question can also fall back on the text of a cached browse response. No state is kept
 * between calls, and returned pointers are the looked-up nodes themselves, not copies.
 */
#include "tree/nodes_utils.h"

#include "base/text.h"
#include "tree/node_action.h"
#include "tree/node_control.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"
#include "tree/nodes_system.h"

#include <array>
#include <utility>

namespace ferlo {

namespace {

// The cast of a null pointer is null again, so one null test covers both a missing node and a node
// of another type.
template <typename T>
T* nodeAs(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    return dynamic_cast<T*>(devices.getNodeFromPath(id, path));
}

// An empty value counts as no answer here, while itemValue passes it on as an empty string.
std::optional<std::string> nonEmptyItemValue(const DeviceDirectory& devices, const std::string& id,
                                             const std::string& path) {
    const auto* item = nodeAs<NodeItem>(devices, id, path);
    if (!item || item->value.empty()) return std::nullopt;
    return item->value;
}

std::optional<std::string> itemValue(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    const auto* item = nodeAs<NodeItem>(devices, id, path);
    if (!item) return std::nullopt;
    return item->value;
}

}  // namespace

// Turns "color:#ff0000; mode:dark" into {color, #ff0000} and {mode, dark}. Spaces go everywhere,
// inside values too, and a part that does not split into exactly two pieces at the colon is
// dropped. Order and duplicates are kept, so each caller settles whether the first or the last
// entry wins.
std::vector<CSSKeyValuePair> getCSSItems(const std::string& style) {
    std::vector<CSSKeyValuePair> items;
    for (auto part : splitString(style, ";")) {
        std::erase(part, ' ');
        const auto pieces = splitString(part, ":");
        if (pieces.size() == 2) items.push_back({pieces[0], pieces[1]});
    }
    return items;
}

std::optional<std::string> getApplicationName(const DeviceDirectory& devices, const std::string& id) {
    return nonEmptyItemValue(devices, id, "root\\sys\\_name");
}
std::optional<std::string> getApplicationVersion(const DeviceDirectory& devices, const std::string& id) {
    return nonEmptyItemValue(devices, id, "root\\sys\\_ver");
}
std::optional<std::string> getAuthorName(const DeviceDirectory& devices, const std::string& id) {
    return nonEmptyItemValue(devices, id, "root\\sys\\_author");
}
std::optional<std::string> getAlias(const DeviceDirectory& devices, const std::string& id) {
    return itemValue(devices, id, "root\\sys\\alias");
}
std::optional<std::string> getLogoURL(const DeviceDirectory& devices, const std::string& id) {
    return itemValue(devices, id, "root\\sys\\_logo");
}

// The underscored path is tried only when nothing at all stands at the plain one: a node of
// another type there gives null, because the cast comes last.
NodeItem* getColorNode(const DeviceDirectory& devices, const std::string& id) {
    Node* node = devices.getNodeFromPath(id, "root\\sys\\color");
    if (!node) node = devices.getNodeFromPath(id, "root\\sys\\_color");
    return dynamic_cast<NodeItem*>(node);
}

NodeAction* getFactoryResetNode(const DeviceDirectory& devices, const std::string& id) {
    return nodeAs<NodeAction>(devices, id, "root\\sys\\factory");
}

// Null for an empty item too, so a caller that gets a node knows it holds a value.
NodeItem* getUPDNode(const DeviceDirectory& devices, const std::string& id) {
    auto* item = nodeAs<NodeItem>(devices, id, "root\\sys\\_upd");
    return item && !item->value.empty() ? item : nullptr;
}

// Letter case does not matter, as the value is upper-cased first. Text that is none of the three
// states gives undefined, just like a missing item.
WiFiState getWifiState(const DeviceDirectory& devices, const std::string& id) {
    const auto* item = nodeAs<NodeItem>(devices, id, "root\\sys\\wifi\\state");
    if (!item) return WiFiState::undefined;
    const auto state = toUpper(item->value);
    if (state == "DISCONNECTED") return WiFiState::disconnected;
    if (state == "CONNECTING") return WiFiState::connecting;
    if (state == "CONNECTED") return WiFiState::connected;
    return WiFiState::undefined;
}

NodeItem* getWifiSSIDNode(const DeviceDirectory& devices, const std::string& id) {
    return nodeAs<NodeItem>(devices, id, "root\\sys\\wifi\\ssid");
}

NodeItem* getWifiPWNode(const DeviceDirectory& devices, const std::string& id) {
    return nodeAs<NodeItem>(devices, id, "root\\sys\\wifi\\password");
}

// Takes direct children only, in folder order. "_in1" with the unit "db" is a meter; a float with
// another name prefix or unit is not.
std::vector<NodeFloat*> getSystemMeters(const DeviceDirectory& devices, const std::string& id) {
    std::vector<NodeFloat*> meters;
    const Node* folder = devices.getNodeFromPath(id, "root\\sys\\_meters");
    if (!folder) return meters;
    for (auto* child : folder->children) {
        auto* f = dynamic_cast<NodeFloat*>(child);
        if (f && (startsWith(f->name, "_in") || startsWith(f->name, "_out")) && toUpper(f->unit) == "DB")
            meters.push_back(f);
    }
    return meters;
}

std::optional<MultiControlNodeData> getMCtrlData(const DeviceDirectory& devices, const std::string& id,
                                                 const std::string& path) {
    // The lambda adds the device id, so fromTree can ask by path alone. It captures by reference
    // and is valid only during this call.
    return MultiControlNodeData::fromTree([&](const std::string& p) { return devices.getNodeFromPath(id, p); }, path);
}

// The nearest node that states "visible" decides, starting with the node itself: visible:true
// under a parent with visible:false is shown. Only "false", in any letter case, hides. An unknown
// path, or no statement up to the root, counts as visible.
bool getNodeVisibility(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    for (const Node* node = devices.getNodeFromPath(id, path); node; node = node->parent) {
        for (const auto& item : getCSSItems(node->style))
            if (item.key == "visible") return toUpper(item.value) != "FALSE";
    }
    return true;
}

// Looks at the node's own style without asking its parents; the first "mode" entry wins.
std::string getNodeStyleMode(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    const Node* node = devices.getNodeFromPath(id, path);
    if (!node) return "";
    for (const auto& item : getCSSItems(node->style))
        if (item.key == "mode") return item.value;
    return "";
}

std::string styleImgAsset(const std::string& keyword) {
    // The size must match the names: unfilled places would be null pointers, which the comparison
    // below must not meet. The match is case-sensitive.
    static constexpr std::array<const char*, 16> known = {"amp",    "comp", "delay", "drive", "empty",  "eq",
                                                          "expr",   "filter", "fxloop", "gate", "ir",    "master",
                                                          "misc",   "mod",  "pitch", "reverb"};
    for (const char* k : known)
        if (keyword == k) return std::string("assets/Icons/") + k + ".png";
    return "assets/Icons/misc.png";
}

// The loop runs to the end, so the last entry wins: "img:amp;img:eq" gives the eq icon. Without a
// node or an "img" entry the keyword stays empty.
std::string getNodeStyleImg(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    std::string keyword;
    if (const Node* node = devices.getNodeFromPath(id, path)) {
        for (const auto& item : getCSSItems(node->style))
            if (item.key == "img") keyword = item.value;
    }
    return styleImgAsset(keyword);
}

// Asks the styles from the path's node up to the root, then the colour item, then the cached
// browse response, then the default. Text that does not parse as a colour does not end the search;
// the next source gets its turn.
Color getConnectionColor(const DeviceDirectory& devices, const std::string& id, const std::optional<std::string>& path) {
    if (path) {
        for (const Node* node = devices.getNodeFromPath(id, *path); node; node = node->parent) {
            if (node->style.empty()) continue;
            for (const auto& item : getCSSItems(node->style)) {
                if (item.key != "color" || item.value.empty()) continue;
                // Drops the first character, the "#" of "#ff0000". The check for an empty value
                // above is needed because substr(1) throws on empty text. The colour item's value
                // is parsed whole.
                if (auto color = hexStringToColor(std::string_view(item.value).substr(1))) return *color;
            }
        }
    }
    if (const auto* colorNode = getColorNode(devices, id)) {
        if (auto color = hexStringToColor(colorNode->value)) return *color;
    }
    if (const auto cached = devices.getCachedBrowseResponse(id)) {
        auto text = extractStringValueFromBrowseResponse(*cached, "root\\sys\\color");
        // Unlike getColorNode, this also moves on to the underscored path when the first row
        // exists but yields no text.
        if (text.empty()) text = extractStringValueFromBrowseResponse(*cached, "root\\sys\\_color");
        if (auto color = hexStringToColor(text)) return *color;
    }
    return kDefaultDeviceColor;
}

bool isOnOffNode(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    return isOnOffEnum(devices.getNodeFromPath(id, path));
}

NodeEnum* getOnOffNode(const DeviceDirectory& devices, const std::string& id, const std::string& folderPath) {
    return findOnOffChild(devices.getNodeFromPath(id, folderPath));
}

bool onOffNodeIsActive(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    const auto* node = devices.getNodeFromPath(id, path);
    // The order matters: the unchecked cast is reached only after isOnOffEnum has accepted the
    // node.
    return isOnOffEnum(node) && static_cast<const NodeEnum*>(node)->getActualValue() == "ON";
}

// The name alone is not enough: the list that "ref" points to, on the same device, must also hold
// items whose type begins with "pst".
bool isPresetNode(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    const auto* preset = nodeAs<NodeParList>(devices, id, path);
    if (!preset || preset->name != "preset") return false;
    const auto* list = nodeAs<NodeList>(devices, id, preset->ref);
    return list && startsWith(list->item_type, "pst");
}

bool isAncestorOf(const DeviceDirectory& devices, const std::string& id, const std::string& path,
                  const std::string& otherPath) {
    const auto* node = devices.getNodeFromPath(id, path);
    const auto* other = devices.getNodeFromPath(id, otherPath);
    return node && other && other->isAncestorOf(node, true);
}

bool reactToControlNodeSelection(const DeviceDirectory& devices, const MidiPcScreenOpener& openScreen,
                                 const std::string& id, const std::string& path) {
    const auto* control = nodeAs<NodeControl>(devices, id, path);
    if (!control || control->src != "midipc") return false;
    // Calling an empty std::function would throw. The result depends on the node alone, so it is
    // true even without an opener.
    if (openScreen) openScreen(id, path);
    return true;
}

// Searches the raw text without parsing the JSON. The first row that begins with the prefix
// decides, even when it has no string value and the answer is "".
std::string extractStringValueFromBrowseResponse(const std::string& response, const std::string& prefix) {
    for (const auto& row : splitString(response, "\r\n")) {
        if (!startsWith(row, prefix)) continue;
        const auto key = row.find("value\":\"");
        if (key == std::string::npos) return "";
        // 8 is the length of the searched text value":" so start lies on the value's first
        // character; the value then runs to the next quote.
        const auto start = key + 8;
        const auto end = row.find('"', start);
        return end == std::string::npos ? "" : row.substr(start, end - start);
    }
    return "";
}

}  // namespace ferlo
