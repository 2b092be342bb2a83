// The tone rules on made-up roles. The scheme's own roles already meet their
// contrast at their preferred tones, so these adjustments (contrast repair,
// the tone-delta pairs, the 50-59 zone) only show here. Expected tones are the
// reference package's for the same roles.
#include "ui/theme/dynamic_color.h"
#include "ui/theme/hct.h"

#include <gtest/gtest.h>

namespace ferlo {
namespace {

// What the made-up roles read; set by each case (the tone rules are plain
// function pointers and cannot capture).
struct Tones {
    double background, a, b;
} current;

const DynamicColor kBackground{
    .name = "bg",
    .palette = &DynamicScheme::neutralPalette,
    .tone = [](const DynamicScheme&) { return current.background; },
    .isBackground = true,
};

struct PairCase {
    bool dark;
    Tones preferred;
    double ratioA, ratioB;
    TonePolarity polarity;
    bool stayTogether;
    double expectedA, expectedB;
};

TEST(ThemeDynamicColor, TonePairsKeepContrastDeltaAndLeaveTheAwkwardZone) {
    const PairCase cases[] = {
        // Nearer lands in 50-59: out to 60 (dark) or 49 (light), farther keeps the delta.
        {true, {24, 55, 62}, 1, 4.5, TonePolarity::Nearer, false, 60, 70},
        {false, {87, 55, 45}, 1, 4.5, TonePolarity::Nearer, false, 49, 39},
        // Farther lacks contrast: moved to the contrasting tone; the delta already holds.
        {false, {87, 90, 85}, 1, 4.5, TonePolarity::Nearer, false, 90, 40.28365964803006},
        // The delta pushes farther into the zone: it alone leaves, or both do.
        {false, {98, 62, 56}, 1, 1, TonePolarity::Nearer, false, 62, 49},
        {false, {98, 62, 56}, 1, 1, TonePolarity::Nearer, true, 49, 39},
        // Farther stops at white: nearer gives way.
        {true, {6, 95, 98}, 1, 1, TonePolarity::Nearer, false, 90, 100},
        // "Lighter" in a light scheme: A is the nearer one.
        {false, {87, 40, 90}, 4.5, 1, TonePolarity::Lighter, false, 40, 30},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.dark ? "dark" : "light") << " bg " << c.preferred.background << " a "
                                          << c.preferred.a << " b " << c.preferred.b);
        current = c.preferred;
        static ToneDeltaPair pair{};
        static DynamicColor a{}, b{};
        pair = {&a, &b, 10, c.polarity, c.stayTogether};
        a = {.name = "a",
             .palette = &DynamicScheme::primaryPalette,
             .tone = [](const DynamicScheme&) { return current.a; },
             .isBackground = true,
             .background = [](const DynamicScheme&) { return &kBackground; },
             .contrastRatio = c.ratioA,
             .toneDeltaPair = &pair};
        b = a;
        b.name = "b";
        b.tone = [](const DynamicScheme&) { return current.b; };
        b.contrastRatio = c.ratioB;
        const DynamicScheme scheme = tonalSpotScheme(Hct::fromArgb(0xFFA2574F), c.dark);
        EXPECT_NEAR(a.getTone(scheme), c.expectedA, 1e-9);
        EXPECT_NEAR(b.getTone(scheme), c.expectedB, 1e-9);
    }
}

struct SingleCase {
    bool dark;
    double backgroundTone, preferred, ratio;
    bool isBackground;
    double expected;
};

TEST(ThemeDynamicColor, SingleRolesGetContrastAndBackgroundsAvoidTheAwkwardZone) {
    const SingleCase cases[] = {
        {false, 90, 70, 4.5, false, 42.46464336877511},  // too little contrast: repaired
        {true, 6, 90, 7, false, 90},                     // enough: left alone
        {false, 98, 55, 1, true, 49},                    // 49 still contrasts enough
        {false, 30, 55, 3, true, 60.92280351705485},     // repaired past the zone already
    };
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bg " << c.backgroundTone << " preferred " << c.preferred);
        current = {c.backgroundTone, c.preferred, 0};
        const DynamicColor role{
            .name = "c",
            .palette = &DynamicScheme::primaryPalette,
            .tone = [](const DynamicScheme&) { return current.a; },
            .isBackground = c.isBackground,
            .background = [](const DynamicScheme&) { return &kBackground; },
            .contrastRatio = c.ratio,
        };
        EXPECT_NEAR(role.getTone(tonalSpotScheme(Hct::fromArgb(0xFFA2574F), c.dark)), c.expected, 1e-9);
    }
}

}  // namespace
}  // namespace ferlo
