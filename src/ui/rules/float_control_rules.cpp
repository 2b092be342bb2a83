#include "ui/rules/float_control_rules.h"

#include "tree/node.h"
#include "tree/node_control.h"
#include "tree/node_float.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

// The curve's parameter, as the tree's shape function takes it.
double effectiveShape(double shape) { return (shape > 0 && shape < 1) ? shape : 0.5; }

bool isLinearShape(double shape) { return shape > 0.49 && shape < 0.51; }

}  // namespace

double valueToSliderRange(const NodeFloat* node, double value) {
    if (!node) return 0;
    if (node->min >= node->max) return 0;
    if (std::isnan(value)) value = node->min;
    const double x = std::clamp(value, node->min, node->max);
    const double s = effectiveShape(node->shape);
    const double a = (x - node->min) / (node->max - node->min);
    double p = a;
    if (!isLinearShape(s)) {
        const double d = 1 / s - 1;
        const double c = d * d;
        p = std::log(a * (c - 1) + 1) / std::log(c);
    }
    p = std::clamp(p, 0.0, 1.0);
    return node->inv ? 1 - p : p;
}

double sliderRangeToValue(const NodeFloat& node, double position) {
    // An empty range writes min, whatever the position.
    if (node.min >= node.max) return node.min;
    return node.min + (node.max - node.min) * shapeFunction(node.inv, position, node.shape);
}

double steppedValue(const NodeFloat& node, int direction) {
    const double position = valueToSliderRange(&node, node.getActualValue()) + 0.01 * direction;
    return sliderRangeToValue(node, position);
}

bool nodeIsLinked(const Node& node, const std::vector<MultiControlNodeData>& multiControllers,
                  std::size_t controllerCount) {
    if (node.link) {
        for (const auto& controller : multiControllers)
            for (const auto& link : controller.links)
                if (link.lnk && link.targetText() == node.getPath()) return true;
    }
    return controllerCount > 0;
}

std::vector<ParameterMenuEntry> parameterMenuEntries(const std::string& setDefaultLabel,
                                                     const std::vector<NodeControl*>& controllers,
                                                     const std::vector<ParameterOption>& extra) {
    std::vector<ParameterMenuEntry> entries{{setDefaultLabel, kSetDefaultValueKey, "restore"}};
    for (const auto* controller : controllers)
        if (controller) entries.push_back({controller->src, controller->getPath(), "link"});
    for (const auto& option : extra) entries.push_back({option.label, option.key, option.icon});
    return entries;
}

bool floatMenuDot(const NodeFloat& node) { return node.getActualValue() != node.def; }

}  // namespace ferlo
