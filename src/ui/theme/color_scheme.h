#pragma once

// The application's colours: a Material 3 "tonal spot" scheme from one seed.

#include <cstdint>
#include <span>
#include <string_view>

namespace ferlo {

struct DynamicColor;

// Every colour is ARGB, 0xAARRGGBB, and opaque.
struct ColorScheme {
    std::uint32_t primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, onSecondary, secondaryContainer,
        onSecondaryContainer, tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, error, onError,
        errorContainer, onErrorContainer, surface, onSurface, onSurfaceVariant, surfaceVariant, surfaceDim,
        surfaceBright, surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest, outline, outlineVariant, inverseSurface, inverseOnSurface, inversePrimary, shadow,
        scrim, surfaceTint, background, onBackground;
};

// The seed's hue drives every palette; its alpha is ignored.
ColorScheme colorSchemeFromSeed(std::uint32_t seedArgb, bool dark);

// One field of ColorScheme: its Material role name ("primary", "onPrimary", ...)
// and the rule that computes it.
struct ColorRole {
    std::string_view name;
    std::uint32_t ColorScheme::*member;
    const DynamicColor* color;
};
// Every field of ColorScheme, in declaration order.
std::span<const ColorRole> colorSchemeRoles();

}  // namespace ferlo
