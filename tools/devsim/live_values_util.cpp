/*
 * Helpers for float nodes and decimal text in the simulator.
 */
#include "devsim/live_values_util.h"

#include "base/numbers.h"

#include <cmath>

namespace ferlo {

void setFloatValue(NodeFloat& node, double x) { node.interpretField("value", Json(x)); }

double roundTo(double x, long long decimals) {
    // Places are held to 0..6: 21.456 with 1 becomes 214.56, then 215, then 21.5.
    const double scale = std::pow(10.0, static_cast<double>(decimals < 0 ? 0 : decimals > 6 ? 6 : decimals));
    return std::round(x * scale) / scale;
}

std::optional<double> parseNumber(const std::string& text) { return parseReal(text); }

}  // namespace ferlo
