#pragma once

// A colour role of a scheme: a palette, a preferred tone, and the contrast it
// must keep with the role it is drawn on.
// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).

#include "ui/theme/dynamic_scheme.h"

#include <cstdint>

namespace ferlo {

struct DynamicColor;

// Which of a pair sits nearer its background in tone.
enum class TonePolarity { Nearer, Lighter, Darker };

// Two roles kept at least `delta` tones apart (a container and its accent);
// with Nearer, roleA is the one nearer the background.
struct ToneDeltaPair {
    const DynamicColor* roleA;
    const DynamicColor* roleB;
    double delta;
    TonePolarity polarity;
    // Both move out of the 50-59 zone together instead of only the one in it.
    bool stayTogether;
};

struct DynamicColor {
    const char* name;
    TonalPalette DynamicScheme::*palette;
    double (*tone)(const DynamicScheme&);
    // Other roles are drawn on it; it avoids the tones 50-59, where neither
    // light nor dark text reads well.
    bool isBackground = false;
    // The role this one is drawn on, if it must keep a contrast with it.
    const DynamicColor* (*background)(const DynamicScheme&) = nullptr;
    // The least contrast ratio against `background`, at standard contrast.
    double contrastRatio = 0.0;
    const ToneDeltaPair* toneDeltaPair = nullptr;

    // The preferred tone, moved where needed to meet the contrast and the pair's delta.
    double getTone(const DynamicScheme& scheme) const;
    std::uint32_t getArgb(const DynamicScheme& scheme) const;
};

// A tone with `ratio` against `bgTone`, on the side readable text prefers.
double foregroundTone(double bgTone, double ratio);
// Below tone 60 light text reads better than dark.
bool tonePrefersLightForeground(double tone);

}  // namespace ferlo
