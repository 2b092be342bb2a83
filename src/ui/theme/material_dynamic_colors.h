#pragma once

// The Material 3 colour roles of a tonal-spot scheme at standard contrast.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include "ui/theme/dynamic_color.h"

namespace ferlo::material_dynamic_colors {

extern const DynamicColor background, onBackground;
extern const DynamicColor surface, surfaceDim, surfaceBright;
extern const DynamicColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
    surfaceContainerHighest;
extern const DynamicColor onSurface, surfaceVariant, onSurfaceVariant, inverseSurface, inverseOnSurface;
extern const DynamicColor outline, outlineVariant, shadow, scrim, surfaceTint;
extern const DynamicColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
extern const DynamicColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
extern const DynamicColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
extern const DynamicColor error, onError, errorContainer, onErrorContainer;

// The surface accents and outlines are measured against: the dimmest surface
// in light schemes, the brightest in dark ones.
const DynamicColor* highestSurface(const DynamicScheme& scheme);

}  // namespace ferlo::material_dynamic_colors
