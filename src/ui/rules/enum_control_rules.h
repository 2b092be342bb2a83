#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class NodeAction;
class NodeEnum;

// The full control shows an enumeration only when there is a choice to make.
bool enumDrawerShows(const NodeEnum* node);

// The option the previous/next arrows write from the displayed value, with
// wrap-around. A displayed value outside the options gives the first option
// (previous) or the last (next) in the full control, and nothing in the
// compact one; no options give nothing.
enum class EnumSelector { Full, Compact };
std::optional<std::string> previousOption(const std::vector<std::string>& options, const std::string& current,
                                          EnumSelector selector);
std::optional<std::string> nextOption(const std::vector<std::string>& options, const std::string& current,
                                      EnumSelector selector);

// The "differs from default" dot of an enumeration's menu button.
bool enumMenuDot(const NodeEnum& node, bool menuMark);

// What a press on the power switch writes: nothing for a node that is not a
// valid on/off node, else the opposite of its displayed state.
std::optional<std::string> onOffPressWrite(bool isOnOffNode, bool active);

// An action is busy while locked by its trigger or while the device reports it running.
bool actionIsBusy(const NodeAction& node);
// Actions of this type ask before they run.
bool actionNeedsConfirmation(const NodeAction& node);

// The QML file that draws an item parameter, by its item type and value; ""
// for nothing (folders, unknown modules, panels drawn elsewhere).
std::string itemDrawerSource(const std::string& itemType, const std::string& value);

}  // namespace ferlo
