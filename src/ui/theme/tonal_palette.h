#pragma once

// The colours of one hue and chroma at every tone.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include <cstdint>

namespace ferlo {

class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

    double hue() const { return hue_; }
    double chroma() const { return chroma_; }
    // The palette's colour at `tone` (0 black .. 100 white); its chroma is the
    // palette's or, where sRGB has less at that tone, the most there is.
    std::uint32_t tone(double tone) const;

private:
    double hue_;
    double chroma_;
};

}  // namespace ferlo
