#pragma once

// The CAM16 colour appearance model and the viewing conditions it is seen in.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include "ui/theme/color_math.h"

#include <cstdint>

namespace ferlo {

// What the model needs to know about the surroundings, precomputed.
struct ViewingConditions {
    double n = 0, aw = 0, nbb = 0, ncb = 0, c = 0, nc = 0;
    Vec3 rgbD{};
    double fl = 0, fLRoot = 0, z = 0;

    // The conditions every theme colour is judged in: D65 white, the luminance
    // of an L* 50 grey at 200 lux, an L* 50 background, average surround, the
    // illuminant not discounted.
    static const ViewingConditions& standard();
};

struct Cam16 {
    double hue = 0;                          // degrees, [0, 360)
    double chroma = 0;                       // C
    double j = 0;                            // lightness
    double q = 0;                            // brightness
    double m = 0;                            // colourfulness
    double s = 0;                            // saturation
    double jstar = 0, astar = 0, bstar = 0;  // CAM16-UCS

    static Cam16 fromArgb(std::uint32_t argb, const ViewingConditions& vc = ViewingConditions::standard());
    static Cam16 fromJch(double j, double c, double h, const ViewingConditions& vc = ViewingConditions::standard());
    // Back to sRGB; colours outside the gamut are clamped channel by channel.
    std::uint32_t toArgb(const ViewingConditions& vc = ViewingConditions::standard()) const;
};

}  // namespace ferlo
