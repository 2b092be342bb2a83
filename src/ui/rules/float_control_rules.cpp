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
    // Halves first when the span itself is beyond the doubles.
    const double a = std::isfinite(node->max - node->min)
                         ? (x - node->min) / (node->max - node->min)
                         : (x / 2 - node->min / 2) / (node->max / 2 - node->min / 2);
    double p = a;
    if (!isLinearShape(s)) {
        const double d = 1 / s - 1;
        const double c = d * d;
        p = std::log(a * (c - 1) + 1) / std::log(c);
    }
    // A curve too steep for doubles (a shape next to 0 or 1) gives no
    // position: the straight line does.
    if (!std::isfinite(p)) p = a;
    p = std::clamp(p, 0.0, 1.0);
    return node->inv ? 1 - p : p;
}

double sliderRangeToValue(const NodeFloat& node, double position) {
    // An empty range writes min, whatever the position.
    if (node.min >= node.max) return node.min;
    const double f = shapeFunction(node.inv, position, node.shape);
    const double span = node.max - node.min;
    // A span beyond the doubles still has every value in between.
    if (!std::isfinite(span)) return node.min * (1 - f) + node.max * f;
    return node.min + span * f;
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
