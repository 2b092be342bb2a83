// Ported from @material/material-color-utilities 0.3.0 (Copyright 2021-2023 Google LLC, Apache-2.0).
#include "ui/theme/dynamic_color.h"

#include "ui/theme/color_math.h"
#include "ui/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

// Moves a pair out of the 50-59 zone, away from the background side.
void leaveAwkwardZone(double expansionDir, double delta, double& nTone, double& fTone) {
    if (expansionDir > 0) {
        nTone = 60;
        fTone = std::max(fTone, nTone + delta * expansionDir);
    } else {
        nTone = 49;
        fTone = std::min(fTone, nTone + delta * expansionDir);
    }
}

}  // namespace

double DynamicColor::getTone(const DynamicScheme& scheme) const {
    if (toneDeltaPair) {
        const ToneDeltaPair& pair = *toneDeltaPair;
        const double bgTone = background(scheme)->getTone(scheme);
        const bool aIsNearer = pair.polarity == TonePolarity::Nearer ||
                               (pair.polarity == TonePolarity::Lighter && !scheme.isDark) ||
                               (pair.polarity == TonePolarity::Darker && scheme.isDark);
        const DynamicColor& nearer = aIsNearer ? *pair.roleA : *pair.roleB;
        const DynamicColor& farther = aIsNearer ? *pair.roleB : *pair.roleA;
        const bool amNearer = this == &nearer;
        const double expansionDir = scheme.isDark ? 1 : -1;
        const double delta = pair.delta;

        // First each on its own: a tone that already has the contrast stays.
        const double nContrast = nearer.contrastRatio;
        const double fContrast = farther.contrastRatio;
        const double nInitialTone = nearer.tone(scheme);
        double nTone = contrast::ratioOfTones(bgTone, nInitialTone) >= nContrast ? nInitialTone
                                                                                 : foregroundTone(bgTone, nContrast);
        const double fInitialTone = farther.tone(scheme);
        double fTone = contrast::ratioOfTones(bgTone, fInitialTone) >= fContrast ? fInitialTone
                                                                                 : foregroundTone(bgTone, fContrast);

        // Then the delta: push `farther` away, and if it hits the end of the
        // range, pull `nearer` back.
        if ((fTone - nTone) * expansionDir < delta) {
            fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
            if ((fTone - nTone) * expansionDir < delta) nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
        }

        if (50 <= nTone && nTone < 60) {
            leaveAwkwardZone(expansionDir, delta, nTone, fTone);
        } else if (50 <= fTone && fTone < 60) {
            if (pair.stayTogether) {
                leaveAwkwardZone(expansionDir, delta, nTone, fTone);
            } else {
                fTone = expansionDir > 0 ? 60 : 49;
            }
        }
        return amNearer ? nTone : fTone;
    }

    double answer = tone(scheme);
    if (!background) return answer;
    const double bgTone = background(scheme)->getTone(scheme);
    const double desiredRatio = contrastRatio;
    // What already has the contrast is left alone.
    if (contrast::ratioOfTones(bgTone, answer) < desiredRatio) answer = foregroundTone(bgTone, desiredRatio);
    if (isBackground && 50 <= answer && answer < 60) {
        answer = contrast::ratioOfTones(49, bgTone) >= desiredRatio ? 49 : 60;
    }
    return answer;
}

std::uint32_t DynamicColor::getArgb(const DynamicScheme& scheme) const {
    return (scheme.*palette).tone(getTone(scheme));
}

double foregroundTone(double bgTone, double ratio) {
    const double lighterTone = contrast::lighterUnsafe(bgTone, ratio);
    const double darkerTone = contrast::darkerUnsafe(bgTone, ratio);
    const double lighterRatio = contrast::ratioOfTones(lighterTone, bgTone);
    const double darkerRatio = contrast::ratioOfTones(darkerTone, bgTone);
    if (tonePrefersLightForeground(bgTone)) {
        // When neither side reaches a high ratio and they fall short about
        // equally, stay light rather than flip to dark.
        const bool negligibleDifference =
            std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference ? lighterTone : darkerTone;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

bool tonePrefersLightForeground(double tone) { return roundHalfUp(tone) < 60.0; }

}  // namespace ferlo
