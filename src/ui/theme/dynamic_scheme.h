#pragma once

// The palettes a Material 3 scheme draws its roles from, and whether it is dark.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include "ui/theme/hct.h"
#include "ui/theme/tonal_palette.h"

#include <cstdint>

namespace ferlo {

struct DynamicScheme {
    Hct sourceColorHct;
    bool isDark;
    TonalPalette primaryPalette;
    TonalPalette secondaryPalette;
    TonalPalette tertiaryPalette;
    TonalPalette neutralPalette;
    TonalPalette neutralVariantPalette;
    TonalPalette errorPalette;
};

// "Tonal spot" at standard contrast: the seed's hue in a calm primary (chroma
// 36), a quieter secondary (16), a tertiary 60° on (24) and near-grey neutrals
// (6 and 8); the seed's own chroma plays no part.
DynamicScheme tonalSpotScheme(const Hct& sourceColor, bool isDark);

}  // namespace ferlo
