// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
//
// Tones are the preferred ones (dark scheme : light scheme); ratios are the
// contrast curves' values at standard contrast.
#include "ui/theme/material_dynamic_colors.h"

namespace ferlo::material_dynamic_colors {

namespace {

using S = DynamicScheme;

// Each container and its accent stay 10 tones apart, the container nearer the surface.
constexpr ToneDeltaPair kPrimaryPair{&primaryContainer, &primary, 10, TonePolarity::Nearer, false};
// Only addresses are stored, so a pair can name roles defined further down, and those roles can
// point back to the pair, with no order of initialisation between them.
constexpr ToneDeltaPair kSecondaryPair{&secondaryContainer, &secondary, 10, TonePolarity::Nearer, false};
constexpr ToneDeltaPair kTertiaryPair{&tertiaryContainer, &tertiary, 10, TonePolarity::Nearer, false};
constexpr ToneDeltaPair kErrorPair{&errorContainer, &error, 10, TonePolarity::Nearer, false};

}  // namespace

// Accents are lighter than the surfaces in dark schemes and darker in light ones, so the surface
// nearest to them in tone is the hardest case: 24 in dark, 87 in light. A tone that contrasts
// enough with it does so with surface and the surface containers too, whose tones all lie further
// away.
const DynamicColor* highestSurface(const DynamicScheme& s) { return s.isDark ? &surfaceBright : &surfaceDim; }

// Surfaces.
const DynamicColor background{
    .name = "background",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 6.0 : 98.0; },
    .isBackground = true,
};
// By the WCAG formula the preferred tones give about 14:1 in dark schemes (90 on 6) and 16:1 in
// light ones (10 on 98), far above the 3 asked for.
const DynamicColor onBackground{
    .name = "on_background",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 10.0; },
    .background = [](const S&) { return &background; },
    .contrastRatio = 3,
};
// Same palette and tones as background, so both give one colour. Constants at namespace scope have
// internal linkage by default; the extern declarations in the header are what let other files link
// to these roles.
const DynamicColor surface{
    .name = "surface",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 6.0 : 98.0; },
    .isBackground = true,
};
// Equal to surface in dark schemes; in light ones it drops to 87, below every container, which is
// why highestSurface picks it there.
const DynamicColor surfaceDim{
    .name = "surface_dim",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 6.0 : 87.0; },
    .isBackground = true,
};
// The mirror of surfaceDim: equal to surface in light schemes, and at 24 above every surface
// container in dark ones.
const DynamicColor surfaceBright{
    .name = "surface_bright",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 24.0 : 98.0; },
    .isBackground = true,
};
// The five containers step away from this one in both schemes: 4, 10, 12, 17, 22 in dark and 100,
// 96, 94, 92, 90 in light. This one lies on the far side of surface, 4 against 6 and 100 against
// 98.
const DynamicColor surfaceContainerLowest{
    .name = "surface_container_lowest",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 4.0 : 100.0; },
    .isBackground = true,
};
const DynamicColor surfaceContainerLow{
    .name = "surface_container_low",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 10.0 : 96.0; },
    .isBackground = true,
};
const DynamicColor surfaceContainer{
    .name = "surface_container",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 12.0 : 94.0; },
    .isBackground = true,
};
const DynamicColor surfaceContainerHigh{
    .name = "surface_container_high",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 17.0 : 92.0; },
    .isBackground = true,
};
// Must stay short of the tones highestSurface returns (22 under 24, 90 over 87); beyond them the
// accents' ratios would no longer be measured against the hardest container.
const DynamicColor surfaceContainerHighest{
    .name = "surface_container_highest",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 22.0 : 90.0; },
    .isBackground = true,
};
// Measured against the hardest surface, the preferred tones still clear 7: 90 on 24 is about 8.9:1
// and 10 on 87 about 12:1.
const DynamicColor onSurface{
    .name = "on_surface",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 10.0; },
    .background = highestSurface,
    .contrastRatio = 7,
};
// In dark schemes its 30 is lighter than surfaceBright's 24, so highestSurface does not bound it;
// onSurfaceVariant's 80 on it is still about 5.5:1.
const DynamicColor surfaceVariant{
    .name = "surface_variant",
    .palette = &S::neutralVariantPalette,
    .tone = [](const S& s) { return s.isDark ? 30.0 : 90.0; },
    .isBackground = true,
};
// Softer than onSurface: about 6.8:1 in dark schemes (80 on 24) and 6.7:1 in light ones (30 on
// 87).
const DynamicColor onSurfaceVariant{
    .name = "on_surface_variant",
    .palette = &S::neutralVariantPalette,
    .tone = [](const S& s) { return s.isDark ? 80.0 : 30.0; },
    .background = highestSurface,
    .contrastRatio = 4.5,
};
// Runs against the scheme, light in dark mode and dark in light mode, so roles drawn on it need
// their own inverse tones.
const DynamicColor inverseSurface{
    .name = "inverse_surface",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 20.0; },
};
// Names inverseSurface as its background because highestSurface lies at the other end of the
// scale; 20 on 90 is about 10:1.
const DynamicColor inverseOnSurface{
    .name = "inverse_on_surface",
    .palette = &S::neutralPalette,
    .tone = [](const S& s) { return s.isDark ? 20.0 : 95.0; },
    .background = [](const S&) { return &inverseSurface; },
    .contrastRatio = 7,
};
// Close to its limit of 3 in light schemes, where 50 on 87 is about 3.2:1; a lighter tone soon
// falls below it.
const DynamicColor outline{
    .name = "outline",
    .palette = &S::neutralVariantPalette,
    .tone = [](const S& s) { return s.isDark ? 60.0 : 50.0; },
    .background = highestSurface,
    .contrastRatio = 3,
};
// Any two tones have a ratio of at least 1, so this asks for nothing and the line may be faint: 30
// on 24 is about 1.2:1.
const DynamicColor outlineVariant{
    .name = "outline_variant",
    .palette = &S::neutralVariantPalette,
    .tone = [](const S& s) { return s.isDark ? 30.0 : 80.0; },
    .background = highestSurface,
    .contrastRatio = 1,
};
// Tone 0 is black at any hue and chroma, so the palette has no effect on the colour.
const DynamicColor shadow{
    .name = "shadow",
    .palette = &S::neutralPalette,
    .tone = [](const S&) { return 0.0; },
};
const DynamicColor scrim{
    .name = "scrim",
    .palette = &S::neutralPalette,
    .tone = [](const S&) { return 0.0; },
};
// Has primary's preferred tones but no background, ratio or tone pair, so nothing here ties it to
// a surface or to primaryContainer.
const DynamicColor surfaceTint{
    .name = "surface_tint",
    .palette = &S::primaryPalette,
    .tone = [](const S& s) { return s.isDark ? 80.0 : 40.0; },
    .isBackground = true,
};

// Primary.
const DynamicColor primary{
    .name = "primary",
    .palette = &S::primaryPalette,
    .tone = [](const S& s) { return s.isDark ? 80.0 : 40.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 4.5,
    .toneDeltaPair = &kPrimaryPair,
};
// In dark schemes 20 on 80 is about 7.7:1. In light ones white on 40 is about 6.5:1, the most that
// tone 40 allows on either side.
const DynamicColor onPrimary{
    .name = "on_primary",
    .palette = &S::primaryPalette,
    .tone = [](const S& s) { return s.isDark ? 20.0 : 100.0; },
    .background = [](const S&) { return &primary; },
    .contrastRatio = 7,
};
// The preferred tones lie 50 from primary's (30 and 80, 90 and 40), well over the pair's 10.
// Designated initialisers must follow the order in which DynamicColor declares its members, so new
// entries have to keep this sequence.
const DynamicColor primaryContainer{
    .name = "primary_container",
    .palette = &S::primaryPalette,
    .tone = [](const S& s) { return s.isDark ? 30.0 : 90.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 1,
    .toneDeltaPair = &kPrimaryPair,
};
// The tones of text and container swap between schemes, 90 on 30 and 30 on 90, so both give the
// same ratio of about 7.2:1.
const DynamicColor onPrimaryContainer{
    .name = "on_primary_container",
    .palette = &S::primaryPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 30.0; },
    .background = [](const S&) { return &primaryContainer; },
    .contrastRatio = 4.5,
};
// Takes the tone primary has in the opposite scheme, since it is drawn on inverseSurface: 40 on 90
// is about 5:1 and 80 on 20 about 7.7:1.
const DynamicColor inversePrimary{
    .name = "inverse_primary",
    .palette = &S::primaryPalette,
    .tone = [](const S& s) { return s.isDark ? 40.0 : 80.0; },
    .background = [](const S&) { return &inverseSurface; },
    .contrastRatio = 4.5,
};

// Secondary.
const DynamicColor secondary{
    .name = "secondary",
    .palette = &S::secondaryPalette,
    .tone = [](const S& s) { return s.isDark ? 80.0 : 40.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 4.5,
    .toneDeltaPair = &kSecondaryPair,
};
// Tone 100 is white in any palette, so in light schemes this matches onPrimary; at tone 20 in dark
// schemes the palettes show.
const DynamicColor onSecondary{
    .name = "on_secondary",
    .palette = &S::secondaryPalette,
    .tone = [](const S& s) { return s.isDark ? 20.0 : 100.0; },
    .background = [](const S&) { return &secondary; },
    .contrastRatio = 7,
};
// Shares its tones with the other accent containers, which therefore differ by palette alone;
// changing one by itself breaks that match.
const DynamicColor secondaryContainer{
    .name = "secondary_container",
    .palette = &S::secondaryPalette,
    .tone = [](const S& s) { return s.isDark ? 30.0 : 90.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 1,
    .toneDeltaPair = &kSecondaryPair,
};
const DynamicColor onSecondaryContainer{
    .name = "on_secondary_container",
    .palette = &S::secondaryPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 30.0; },
    .background = [](const S&) { return &secondaryContainer; },
    .contrastRatio = 4.5,
};

// Tertiary.
const DynamicColor tertiary{
    .name = "tertiary",
    .palette = &S::tertiaryPalette,
    .tone = [](const S& s) { return s.isDark ? 80.0 : 40.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 4.5,
    .toneDeltaPair = &kTertiaryPair,
};
const DynamicColor onTertiary{
    .name = "on_tertiary",
    .palette = &S::tertiaryPalette,
    .tone = [](const S& s) { return s.isDark ? 20.0 : 100.0; },
    .background = [](const S&) { return &tertiary; },
    .contrastRatio = 7,
};
const DynamicColor tertiaryContainer{
    .name = "tertiary_container",
    .palette = &S::tertiaryPalette,
    .tone = [](const S& s) { return s.isDark ? 30.0 : 90.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 1,
    .toneDeltaPair = &kTertiaryPair,
};
const DynamicColor onTertiaryContainer{
    .name = "on_tertiary_container",
    .palette = &S::tertiaryPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 30.0; },
    .background = [](const S&) { return &tertiaryContainer; },
    .contrastRatio = 4.5,
};

// Error.
const DynamicColor error{
    .name = "error",
    .palette = &S::errorPalette,
    .tone = [](const S& s) { return s.isDark ? 80.0 : 40.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 4.5,
    .toneDeltaPair = &kErrorPair,
};
const DynamicColor onError{
    .name = "on_error",
    .palette = &S::errorPalette,
    .tone = [](const S& s) { return s.isDark ? 20.0 : 100.0; },
    .background = [](const S&) { return &error; },
    .contrastRatio = 7,
};
const DynamicColor errorContainer{
    .name = "error_container",
    .palette = &S::errorPalette,
    .tone = [](const S& s) { return s.isDark ? 30.0 : 90.0; },
    .isBackground = true,
    .background = highestSurface,
    .contrastRatio = 1,
    .toneDeltaPair = &kErrorPair,
};
// The background has to be the container and not the accent: against error's 80 a dark scheme's
// tone 90 would have only about 1.3:1.
const DynamicColor onErrorContainer{
    .name = "on_error_container",
    .palette = &S::errorPalette,
    .tone = [](const S& s) { return s.isDark ? 90.0 : 30.0; },
    .background = [](const S&) { return &errorContainer; },
    .contrastRatio = 4.5,
};

}  // namespace ferlo::material_dynamic_colors
