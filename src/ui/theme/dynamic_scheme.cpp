// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
#include "ui/theme/dynamic_scheme.h"

#include "ui/theme/color_math.h"

namespace ferlo {

// Only the hue is read from the source colour for the palettes. The tertiary hue wraps, so 330
// becomes 390 and then 30. The error palette has a fixed hue of 25 and stays the same for every
// seed.
DynamicScheme tonalSpotScheme(const Hct& sourceColor, bool isDark) {
    const double hue = sourceColor.hue();
    return DynamicScheme{
        .sourceColorHct = sourceColor,
        .isDark = isDark,
        .primaryPalette = TonalPalette(hue, 36.0),
        .secondaryPalette = TonalPalette(hue, 16.0),
        .tertiaryPalette = TonalPalette(sanitizeDegrees(hue + 60.0), 24.0),
        .neutralPalette = TonalPalette(hue, 6.0),
        .neutralVariantPalette = TonalPalette(hue, 8.0),
        .errorPalette = TonalPalette(25.0, 84.0),
    };
}

}  // namespace ferlo
