#pragma once

#include <algorithm>
#include <cmath>

namespace ferlo {

// Where `value` lies between `min` and `max`, as a fraction kept within [0, 1]
// (a value outside the range is drawn at its nearer end). A range the device
// reports empty or upside down (max <= min) gives 0 instead of dividing by it.
inline double spanFraction(double value, double min, double max) {
    if (!(max > min) || std::isnan(value)) return 0.0;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

}  // namespace ferlo
