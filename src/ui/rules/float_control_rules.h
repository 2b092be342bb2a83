#pragma once

#include "tree/multi_control_data.h"

#include <string>
#include <vector>

namespace ferlo {

class Node;
class NodeControl;
class NodeFloat;

// Slider travel of a value, 0..1, along the node's curve; the value is clamped
// to the range first, and an empty range (min >= max) puts it at 0.
double valueToSliderRange(const NodeFloat* node, double value);
// The value at a slider travel: the exact inverse of valueToSliderRange for min < max.
double sliderRangeToValue(const NodeFloat& node, double position);
// One hundredth of the slider's travel up (+1) or down (-1) from the displayed value.
double steppedValue(const NodeFloat& node, int direction);

// Whether a multi-control link or, failing that, a controller drives the
// node: the link mark of the controls. Link targets are compared with their
// doubled backslashes collapsed.
bool nodeIsLinked(const Node& node, const std::vector<MultiControlNodeData>& multiControllers,
                  std::size_t controllerCount);

// An entry the caller adds to a control's menu.
struct ParameterOption {
    std::string label;
    std::string key;
    std::string icon;
};

struct ParameterMenuEntry {
    std::string label;
    std::string key;
    std::string icon;

    bool operator==(const ParameterMenuEntry&) const = default;
};

inline constexpr char kSetDefaultValueKey[] = "set_default_value";

// The menu of a value control: set default, one entry per controller (by its
// source, keyed by its path), then the caller's options.
std::vector<ParameterMenuEntry> parameterMenuEntries(const std::string& setDefaultLabel,
                                                     const std::vector<NodeControl*>& controllers,
                                                     const std::vector<ParameterOption>& extra);

// What choosing a menu entry does. `controllerReacted` asks whether the key
// named a controller that opened its own screen; it is asked only when needed.
enum class MenuChoice { WriteDefault, HandledByController, ExtraOptions };
template <typename Reacted>
MenuChoice chooseMenuEntry(const std::string& key, Reacted&& controllerReacted) {
    if (key == kSetDefaultValueKey) return MenuChoice::WriteDefault;
    return controllerReacted() ? MenuChoice::HandledByController : MenuChoice::ExtraOptions;
}

// The "differs from default" dot of a float's menu button.
bool floatMenuDot(const NodeFloat& node);

}  // namespace ferlo
