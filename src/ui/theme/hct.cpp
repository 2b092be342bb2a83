// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
#include "ui/theme/hct.h"

#include "ui/theme/cam16.h"
#include "ui/theme/color_math.h"
#include "ui/theme/hct_solver.h"

namespace ferlo {

// The colour is kept as given and the three coordinates are measured from it, so all four fields
// describe one colour.
Hct::Hct(std::uint32_t argb) : argb_(argb) {
    const Cam16 cam = Cam16::fromArgb(argb);
    hue_ = cam.hue;
    chroma_ = cam.chroma;
    tone_ = lstarFromArgb(argb);
}

// The solved colour is measured again: asking for more chroma than the gamut has yields the lower
// chroma reached.
Hct Hct::from(double hue, double chroma, double tone) { return Hct(solveHctToArgb(hue, chroma, tone)); }

Hct Hct::fromArgb(std::uint32_t argb) { return Hct(argb); }

}  // namespace ferlo
