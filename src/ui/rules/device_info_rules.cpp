/*
 * Gathers the contents of a device's information panel from its node tree, and holds the rules for
 * the firmware progress title and the password form. The content is a snapshot read through the
 * lookup functions; nothing is written back to the device. Optional parts are filled in only when
 * their nodes exist, and the name, author and version fall back to dashes. The title and form
 * rules depend on their arguments alone.
 */
#include "ui/rules/device_info_rules.h"

#include "base/text.h"
#include "tree/device_directory.h"
#include "tree/node.h"
#include "tree/node_action.h"
#include "tree/node_enum.h"
#include "tree/node_item.h"
#include "tree/nodes_utils.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

constexpr char kNoValue[] = "--";

std::string orDashes(const std::optional<std::string>& text) { return text ? *text : kNoValue; }

// Names other than these three get an empty icon name.
std::string folderIcon(const std::string& name) {
    if (name == "app") return "home";
    if (name == "settings") return "settings";
    if (name == "usb") return "usb";
    return "";
}

std::vector<SystemFolderRow> systemFolders(const DeviceDirectory& devices, const std::string& id,
                                           const std::string& folderRootPath) {
    std::vector<SystemFolderRow> rows;
    const Node* root = devices.getNodeFromPath(id, "root");
    if (!root) return rows;
    for (const Node* child : root->children) {
        const auto* item = dynamic_cast<const NodeItem*>(child);
        // The app folder is listed whatever its node type or description; other children must be
        // items of type "sfolder" with a description.
        const bool isApp = child->getPath() == "root\\app";
        const bool isSystemFolder = item && item->item_type == "sfolder" && !child->desc.empty();
        if (!isApp && !isSystemFolder) continue;
        rows.push_back(
            {child->getPath(), folderIcon(child->name), isAncestorOf(devices, id, folderRootPath, child->getPath())});
    }
    // One folder is no choice: the panel lists them only when there are two or more.
    if (rows.size() < 2) rows.clear();
    return rows;
}

StatusDot wifiDot(WiFiState state) {
    switch (state) {
        case WiFiState::connected:
            return StatusDot::success;
        case WiFiState::connecting:
            return StatusDot::warning;
        case WiFiState::disconnected:
            return StatusDot::error;
        // Listed instead of a default, so that compilers can warn when a new state is not handled.
        case WiFiState::undefined:
            break;
    }
    return StatusDot::none;
}

}  // namespace

DeviceInfoContent deviceInfoContent(const DeviceDirectory& devices, const std::string& physicalID,
                                    const std::string& folderRootPath, bool secure, bool requiresPassword) {
    DeviceInfoContent content;
    content.folders = systemFolders(devices, physicalID, folderRootPath);
    content.name = orDashes(getApplicationName(devices, physicalID));
    content.author = orDashes(getAuthorName(devices, physicalID));
    content.version = orDashes(getApplicationVersion(devices, physicalID));
    // The cast gives null both for a missing node and for one of another type. The alias is then
    // left as it was initialised, whereas an existing node without an alias gives "".
    if (dynamic_cast<const NodeItem*>(devices.getNodeFromPath(physicalID, "root\\sys\\alias"))) {
        content.alias = getAlias(devices, physicalID).value_or("");
    }
    const auto* ssid = getWifiSSIDNode(devices, physicalID);
    const auto* password = getWifiPWNode(devices, physicalID);
    // One node alone is not enough: the name, password and state are read only when both exist.
    content.hasWifi = ssid && password;
    if (content.hasWifi) {
        content.wifiSsid = ssid->getActualValue();
        content.wifiPassword = password->getActualValue();
        content.wifiDot = wifiDot(getWifiState(devices, physicalID));
    }
    content.securityDot = secure ? StatusDot::success : StatusDot::error;
    // The mask has a fixed length, so it does not show how long the password is.
    content.lockText = requiresPassword ? "xxxxxxxx" : "";
    // The path is handed over only when the node is an enum; otherwise tempUnitPath keeps its
    // initial value.
    if (dynamic_cast<const NodeEnum*>(devices.getNodeFromPath(physicalID, "root\\sys\\temp_unit"))) {
        content.tempUnitPath = "root\\sys\\temp_unit";
    }
    if (const auto* reset = getFactoryResetNode(devices, physicalID)) content.factoryResetPath = reset->getPath();
    if (const auto* update = getUPDNode(devices, physicalID)) content.firmwareExtension = update->value;
    return content;
}

std::string firmwareUpdateTitle(std::optional<double> progress) {
    std::string title = "Firmware update";
    if (!progress) return title;
    // NaN passes through std::clamp unchanged and has no valid rounded value, so progress that is
    // not finite counts as 0. A progress of 0.456 reads "Firmware update: 46%".
    const double clamped = std::isfinite(*progress) ? std::clamp(*progress, 0.0, 1.0) : 0.0;
    return title + ": " + std::to_string(std::lround(clamped * 100)) + "%";
}

PasswordFormState passwordFormState(const std::string& newPassword, const std::string& repeatedPassword,
                                    const std::string& storedPassword) {
    PasswordFormState state;
    // A password breaks the rule when the conversion to ASCII would change it.
    state.newBreaksRule = toASCIIString(newPassword) != newPassword;
    state.repeatedBreaksRule = toASCIIString(repeatedPassword) != repeatedPassword;
    state.showWarning = state.newBreaksRule || state.repeatedBreaksRule;
    // The empty password is allowed: it removes the lock.
    state.canSet = !state.showWarning && newPassword == repeatedPassword && newPassword != storedPassword;
    // The mismatch is reported only once the repeat field has text. With "abc" and an empty repeat
    // it stays false, yet canSet is false as well.
    state.mismatch = !repeatedPassword.empty() && newPassword != repeatedPassword;
    return state;
}

}  // namespace ferlo
