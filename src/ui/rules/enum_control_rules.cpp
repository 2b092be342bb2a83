/*
 * Decides what enumeration, on/off and action controls show and what they write. The functions
 * work from their arguments alone and change no node: previousOption, nextOption and
 * onOffPressWrite hand back the text to write, or none, and the write is left to the caller.
 */
#include "ui/rules/enum_control_rules.h"

#include "tree/node_action.h"
#include "tree/node_enum.h"

#include <algorithm>

namespace ferlo {

namespace {

// Takes the first match, which matters when an option is listed twice: in A, B, A, C the next
// arrow goes from either A to B, so it does not get to C.
std::optional<std::size_t> indexOf(const std::vector<std::string>& options, const std::string& value) {
    const auto it = std::find(options.begin(), options.end(), value);
    if (it == options.end()) return std::nullopt;
    return static_cast<std::size_t>(it - options.begin());
}

}  // namespace

bool enumDrawerShows(const NodeEnum* node) { return node && node->options.size() >= 2; }

std::optional<std::string> previousOption(const std::vector<std::string>& options, const std::string& current,
                                          EnumSelector selector) {
    if (options.empty()) return std::nullopt;
    const auto i = indexOf(options, current);
    if (!i) return selector == EnumSelector::Full ? std::optional(options.front()) : std::nullopt;
    // With options A, B, C, previous gives C from A and A from B; a single option gives itself.
    return *i == 0 ? options.back() : options[*i - 1];
}

std::optional<std::string> nextOption(const std::vector<std::string>& options, const std::string& current,
                                      EnumSelector selector) {
    if (options.empty()) return std::nullopt;
    const auto i = indexOf(options, current);
    if (!i) return selector == EnumSelector::Full ? std::optional(options.back()) : std::nullopt;
    return *i + 1 == options.size() ? options.front() : options[*i + 1];
}

bool enumMenuDot(const NodeEnum& node, bool menuMark) { return menuMark || node.getActualValue() != node.def; }

std::optional<std::string> onOffPressWrite(bool isOnOffNode, bool active) {
    if (!isOnOffNode) return std::nullopt;
    return std::string(active ? "OFF" : "ON");
}

// Anything but the exact text "idle" counts as running, an empty value included.
bool actionIsBusy(const NodeAction& node) { return node.locked || node.value != "idle"; }

bool actionNeedsConfirmation(const NodeAction& node) { return node.action_type == "smp_cfm"; }

std::string itemDrawerSource(const std::string& itemType, const std::string& value) {
    // For a colour item the value plays no part; the module tests below need both type and value
    // to match exactly, case included.
    if (itemType == "color") return "ParameterColorDrawer.qml";
    // The panels of modules come with their own screens.
    if (itemType == "module" && value == "partempo") return "ParameterTempoDrawer.qml";
    if (itemType == "module" && value == "qorroaster") return "QorRoasterDrawer.qml";
    if (itemType == "module" && value == "tuner") return "TunerDrawer.qml";
    if (itemType == "module" && value == "eq_nbands") return "EqNBandsDrawer.qml";
    if (itemType == "module" && value == "mctrl") return "MultiControlDrawer.qml";
    return "";
}

}  // namespace ferlo
