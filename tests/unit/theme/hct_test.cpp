// The colour science under the theme, pinned to values of the reference
// package (@material/material-color-utilities 0.3.0) so that a fault in the
// port shows without node.
#include "ui/theme/hct.h"
#include "ui/theme/cam16.h"
#include "ui/theme/color_math.h"
#include "ui/theme/tonal_palette.h"

#include "argb_hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace ferlo {
namespace {

using testing::argbHex;

// Doubles may differ from the package's in the last bits (different libm);
// the colours they round to may not.
constexpr double kClose = 1e-9;

TEST(ThemeViewingConditions, StandardConditionsAreThePackages) {
    const ViewingConditions& vc = ViewingConditions::standard();
    EXPECT_NEAR(vc.n, 0.18418651851244416, kClose);
    EXPECT_NEAR(vc.aw, 29.98099719444734, kClose);
    EXPECT_NEAR(vc.nbb, 1.0169191804458757, kClose);
    EXPECT_NEAR(vc.ncb, 1.0169191804458757, kClose);
    EXPECT_DOUBLE_EQ(vc.c, 0.69);
    EXPECT_DOUBLE_EQ(vc.nc, 1.0);
    EXPECT_NEAR(vc.rgbD[0], 1.02117770275752, kClose);
    EXPECT_NEAR(vc.rgbD[1], 0.9863077294280124, kClose);
    EXPECT_NEAR(vc.rgbD[2], 0.9339605082802299, kClose);
    EXPECT_NEAR(vc.fl, 0.3884814537800353, kClose);
    EXPECT_NEAR(vc.fLRoot, 0.7894826179304937, kClose);
    EXPECT_NEAR(vc.z, 1.909169568483652, kClose);
}

struct HctCase {
    std::uint32_t argb;
    double hue, chroma, tone;
};

// Saturated primaries, greys (hue is meaningless there but still pinned), the
// ends of the tone range and the application's own seeds.
const HctCase kHctCases[] = {
    {0xFFA2574F, 24.89673784705826, 37.11036503370349, 45.71938824498929},
    {0xFF4CAF50, 145.91396785455495, 61.24175990269753, 63.97882318243629},
    {0xFF0000FF, 282.78817956187277, 87.23069368032539, 32.302586667249486},
    {0xFFFF0000, 27.408225137158738, 113.35788739379785, 53.23288178584245},
    {0xFF00FF00, 142.13989350764564, 108.41006052028888, 87.73703347354422},
    {0xFFFFFFFF, 209.49195947383808, 2.8690352036774005, 100},
    {0xFF000000, 0, 0, 0},
    {0xFF808080, 209.4938255695562, 1.8960216149953222, 53.58501345216902},
    {0xFF3C71BF, 262.82886179307616, 49.77584399166302, 47.66550344621756},
    {0xFFFFEB3B, 104.00799391678113, 62.26551979957381, 92.12832188698677},
    {0xFF010101, 209.49580563537265, 0.2519048089500236, 0.2741748000656514},
    {0xFFFEFEFE, 209.49197403230113, 2.862257377210751, 99.65492223276894},
};

TEST(ThemeHct, ColoursHaveThePackagesHueChromaAndToneAndSolveBackToThemselves) {
    for (const HctCase& c : kHctCases) {
        SCOPED_TRACE(argbHex(c.argb));
        const Hct hct = Hct::fromArgb(c.argb);
        EXPECT_NEAR(hct.hue(), c.hue, kClose);
        EXPECT_NEAR(hct.chroma(), c.chroma, kClose);
        EXPECT_NEAR(hct.tone(), c.tone, kClose);
        EXPECT_EQ(argbHex(Hct::from(hct.hue(), hct.chroma(), hct.tone()).argb()), argbHex(c.argb));
        // CAM16 on its own goes back as well.
        EXPECT_EQ(argbHex(Cam16::fromArgb(c.argb).toArgb()), argbHex(c.argb));
    }
}

struct SolveCase {
    double hue, chroma, tone;
    std::uint32_t expected;
};

TEST(ThemeHct, SolverGivesThePackagesColour) {
    const SolveCase cases[] = {
        {25, 84, 40, 0xFFBA1A1A},            // in gamut: found by the Newton steps
        {282.788, 87.23, 32.3, 0xFF0000FF},  // on the gamut's corner
        {120, 200, 50, 0xFF6D7F00},          // far out of gamut: bisection on the surface
        {0, 200, 99, 0xFFFFFBFF},           {300, 200, 1, 0xFF05001A},
        {50, 0.00005, 50, 0xFF777777},                                  // no chroma: a grey
        {200, 30, 0, 0xFF000000},                                       // tone at the ends: black and white
        {200, 30, 100, 0xFFFFFFFF},         {-30, 40, 60, 0xFFB77DB7},  // hues outside 0..360 wrap
        {390, 40, 60, 0xFFD17967},          {12.5, 36, 50.5, 0xFFAD636B},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hue " << c.hue << " chroma " << c.chroma << " tone " << c.tone);
        const Hct hct = Hct::from(c.hue, c.chroma, c.tone);
        EXPECT_EQ(argbHex(hct.argb()), argbHex(c.expected));
        // Whatever chroma it settles for, the tone is the one asked for (to a rounded channel).
        EXPECT_NEAR(hct.tone(), c.tone, 0.5);
    }
}

TEST(ThemeTonalPalette, ErrorPaletteTonesAreThePackages) {
    const TonalPalette error(25.0, 84.0);
    const std::pair<double, std::uint32_t> tones[] = {
        {0, 0xFF000000}, {10, 0xFF410002}, {40, 0xFFBA1A1A}, {50.5, 0xFFE03831}, {90, 0xFFFFDAD6}, {100, 0xFFFFFFFF},
    };
    for (const auto& [tone, expected] : tones) {
        SCOPED_TRACE(tone);
        EXPECT_EQ(argbHex(error.tone(tone)), argbHex(expected));
    }
}

TEST(ThemeColorMath, RoundingSendsHalvesUpAndLeavesJustBelowDown) {
    EXPECT_EQ(roundHalfUp(2.5), 3.0);
    EXPECT_EQ(roundHalfUp(-2.5), -2.0);
    EXPECT_EQ(roundHalfUp(0.49999999999999994), 0.0);
    EXPECT_EQ(roundHalfUp(-0.6), -1.0);
    // Out-of-range linear light clamps to the channel's ends.
    EXPECT_EQ(delinearized(-3.0), 0);
    EXPECT_EQ(delinearized(100.5), 255);
}

}  // namespace
}  // namespace ferlo
