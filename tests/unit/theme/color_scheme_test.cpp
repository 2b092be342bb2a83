// Schemes from a seed: the role table and a few roles pinned to the reference
// package's values (the oracle test compares them all).
#include "ui/theme/color_scheme.h"
#include "ui/theme/contrast.h"
#include "ui/theme/dynamic_color.h"

#include "argb_hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace ferlo {
namespace {

using testing::argbHex;

// Walks the role table over a zeroed scheme and writes a different nonzero number through each
// member pointer, so a second row pointing at the same field finds it already marked.
TEST(ThemeColorSchemeRoles, EveryFieldOnceUnderItsOwnName) {
    std::set<std::string_view> names;
    ColorScheme marked{};
    // Starts at 1 because 0 means the field has not been visited yet.
    std::uint32_t next = 1;
    for (const ColorRole& role : colorSchemeRoles()) {
        EXPECT_TRUE(names.insert(role.name).second) << role.name;
        // Fatal, unlike the other checks: the test stops at the first role without a color.
        ASSERT_NE(role.color, nullptr) << role.name;
        EXPECT_EQ(marked.*role.member, 0u) << role.name << " shares its field";
        marked.*role.member = next++;
    }
    // With no field shared, matching sizes mean no field lacks a row. This relies on ColorScheme
    // holding nothing but 32-bit colors.
    EXPECT_EQ(names.size() * sizeof(std::uint32_t), sizeof(ColorScheme));
    EXPECT_TRUE(names.contains("primary") && names.contains("onSurfaceVariant") &&
                names.contains("surfaceContainerHighest") && names.contains("onBackground"));
}

// The member pointer lets one row read the same role from both schemes; the name only labels
// failures.
struct PinnedRole {
    std::uint32_t ColorScheme::*member;
    const char* name;
    std::uint32_t light, dark;
};

// The application's base seed, as the package colours it.
TEST(ThemeColorScheme, BaseSeedRolesAreThePackages) {
    const ColorScheme light = colorSchemeFromSeed(0xFFA2574F, false);
    const ColorScheme dark = colorSchemeFromSeed(0xFFA2574F, true);
    const PinnedRole roles[] = {
        {&ColorScheme::primary, "primary", 0xFF904A43, 0xFFFFB4AB},
        {&ColorScheme::onPrimary, "onPrimary", 0xFFFFFFFF, 0xFF561E19},
        {&ColorScheme::primaryContainer, "primaryContainer", 0xFFFFDAD6, 0xFF73332D},
        {&ColorScheme::onPrimaryContainer, "onPrimaryContainer", 0xFF73332D, 0xFFFFDAD6},
        {&ColorScheme::tertiary, "tertiary", 0xFF715B2E, 0xFFE0C38C},
        {&ColorScheme::error, "error", 0xFFBA1A1A, 0xFFFFB4AB},
        {&ColorScheme::surface, "surface", 0xFFFFF8F7, 0xFF1A1110},
        {&ColorScheme::surfaceContainerHighest, "surfaceContainerHighest", 0xFFF1DEDC, 0xFF3D3231},
        {&ColorScheme::outline, "outline", 0xFF857371, 0xFFA08C8A},
    };
    for (const PinnedRole& role : roles) {
        // Compared as hex text so that a mismatch prints readable colors instead of decimal
        // integers.
        EXPECT_EQ(argbHex(light.*role.member), argbHex(role.light)) << "light " << role.name;
        EXPECT_EQ(argbHex(dark.*role.member), argbHex(role.dark)) << "dark " << role.name;
    }
}

TEST(ThemeColorScheme, SeedAlphaIsIgnored) {
    // The two seeds differ only in the top byte, FF against 00.
    const ColorScheme opaque = colorSchemeFromSeed(0xFF3C71BF, true);
    const ColorScheme clear = colorSchemeFromSeed(0x003C71BF, true);
    for (const ColorRole& role : colorSchemeRoles()) EXPECT_EQ(opaque.*role.member, clear.*role.member) << role.name;
}

struct ForegroundCase {
    double bgTone, ratio, expected;
};

TEST(ThemeForegroundTone, PicksThePackagesSideAndTone) {
    // Contrast is (lighter + 5) / (darker + 5) on 0-100 luminance. Tone 50 has luminance of about
    // 18.4, so white gives 105 / 23.4 = 4.48, just short of 4.5. Tone 30 has about 6.2: white
    // gives 9.3 and black 2.2.
    const ForegroundCase cases[] = {
        {98, 4.5, 48.11556933516837},  // light background: darker
        {87, 7, 28.282257902802392},
        {6, 3, 41.60451820146468},        // dark background: lighter
        {50, 4.5, 1.4440329218107082},    // light out of reach: dark
        {30, 21, 100},                    // nothing reaches 21: white, the nearer miss
        {59.6, 4.5, 16.408978087364176},  // rounds to 60: prefers dark text
        {60.4, 4.5, 17.336456910355068},
    };
    for (const ForegroundCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "background " << c.bgTone << " ratio " << c.ratio);
        EXPECT_NEAR(foregroundTone(c.bgTone, c.ratio), c.expected, 1e-9);
    }
}

TEST(ThemeContrast, UnreachableRatiosAreReportedAndTheUnsafeFormsFallBackToTheEnds) {
    // White over black is (100 + 5) / (0 + 5) = 21, whichever tone comes first.
    EXPECT_DOUBLE_EQ(contrast::ratioOfTones(0, 100), 21.0);
    EXPECT_DOUBLE_EQ(contrast::ratioOfTones(100, 0), 21.0);
    EXPECT_DOUBLE_EQ(contrast::ratioOfTones(-5, 120), 21.0);  // clamped
    // Tone 90 has luminance of about 76, so even white gives only 105 / 81 = 1.3; -1 reports that
    // no tone fits.
    EXPECT_EQ(contrast::lighter(90, 4.5), -1.0);
    EXPECT_EQ(contrast::darker(10, 4.5), -1.0);
    EXPECT_EQ(contrast::lighterUnsafe(90, 4.5), 100.0);
    EXPECT_EQ(contrast::darkerUnsafe(10, 4.5), 0.0);
    // Here -1 comes from the tone lying below 0, as a ratio of 3 can be reached from black.
    EXPECT_EQ(contrast::lighter(-1, 3), -1.0);
}

}  // namespace
}  // namespace ferlo
