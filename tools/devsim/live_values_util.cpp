#include "devsim/live_values_util.h"

#include <charconv>
#include <cmath>

namespace ferlo {

void setFloatValue(NodeFloat& node, double x) { node.interpretField("value", Json(x)); }

double roundTo(double x, long long decimals) {
    const double scale = std::pow(10.0, static_cast<double>(decimals < 0 ? 0 : decimals > 6 ? 6 : decimals));
    return std::round(x * scale) / scale;
}

std::optional<double> parseNumber(const std::string& text) {
    double x = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, x);
    if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return x;
}

}  // namespace ferlo
