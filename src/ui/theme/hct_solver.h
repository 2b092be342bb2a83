#pragma once

// Finds the sRGB colour of a given CAM16 hue and chroma at a given L*.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include <cstdint>

namespace ferlo {

// The colour with exactly this hue and L* whose chroma is `chroma`, or the
// highest chroma sRGB has at that hue and L* when it has less. Chroma or L*
// at the ends of their range give a grey.
std::uint32_t solveHctToArgb(double hueDegrees, double chroma, double lstar);

}  // namespace ferlo
