#pragma once

#include "tree/node_float.h"

#include <optional>
#include <string>

namespace ferlo {

// Sets a float the way a value message would, so listeners hear of it.
void setFloatValue(NodeFloat& node, double x);
// `x` rounded to `decimals` places (0 to 6), as the device reports it.
double roundTo(double x, long long decimals);
// The whole text as a decimal number, or none.
std::optional<double> parseNumber(const std::string& text);

}  // namespace ferlo
