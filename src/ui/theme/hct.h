#pragma once

// HCT: CAM16 hue and chroma with L* as tone. Moving tone changes lightness
// alone, which is what makes tonal palettes and contrast rules work.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include <cstdint>

namespace ferlo {

class Hct {
public:
    // The sRGB colour closest to the request: hue and tone as asked, chroma as
    // asked or the most the gamut has there.
    static Hct from(double hue, double chroma, double tone);
    static Hct fromArgb(std::uint32_t argb);

    double hue() const { return hue_; }        // degrees, [0, 360)
    double chroma() const { return chroma_; }  // 0 for greys; rarely above 150
    double tone() const { return tone_; }      // L*, 0..100
    std::uint32_t argb() const { return argb_; }

private:
    explicit Hct(std::uint32_t argb);

    std::uint32_t argb_ = 0;
    double hue_ = 0, chroma_ = 0, tone_ = 0;
};

}  // namespace ferlo
