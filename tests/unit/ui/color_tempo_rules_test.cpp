/*
 * Checks the rules behind the colour control and the tempo lock menu as plain functions on texts.
 * The colour tests go from a six-digit hex text to hue, saturation and value and back, covering
 * the hue slider, the saturation steps and whether a step is offered. An input that cannot be used
 * gives an empty optional or a neutral answer rather than an error. The tempo tests build the menu
 * entries for a list of options and the current lock, then map an entry's key back to the option
 * it stands for.
 */
#include "ui/rules/color_control_rules.h"
#include "ui/rules/tempo_control_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferlo {
namespace {

TEST(ColorControlRulesTest, HueSliderPositionFollowsTheHue) {
    struct Case {
        const char* text;
        double position;
    };
    // The position is the hue divided by 360, so cyan at 180 sits at 0.5. Either letter case is
    // read, but a leading #, a digit that is not hexadecimal or a length of eight counts as no
    // colour and gives the left end.
    const Case cases[] = {
        {"ff0000", 0.0}, {"00ffff", 0.5}, {"00FF00", 1.0 / 3}, {"0000ff", 2.0 / 3},
        {"808080", 0.0},  // grey has no hue
        {"", 0.0},       {"#ff0000", 0.0}, {"00ffzz", 0.0}, {"00ffff00", 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(hueSliderPosition(c.text), c.position, 1e-9) << c.text;
}

TEST(ColorControlRulesTest, MovingTheHueKeepsTheSaturationAndWritesLowerCase) {
    struct Case {
        const char* text;
        double x;
        std::optional<std::string> expected;
    };
    // Here the hue is x times 359, hence the divisions by 359: the right end must not reach 360,
    // which would be the same red as the left end. NaN needs its own case because it compares
    // false with both 0 and 1.
    const Case cases[] = {
        {"00ffff", 0.0, "ff0000"},
        {"FF0000", 180.0 / 359, "00ffff"},
        {"ff0000", 1.0, "ff0004"},         // hue 359: a red just short of the left end
        {"ff8080", 120.0 / 359, "80ff80"},  // saturation ~0.5 stays
        {"ff0000", 240.0 / 359, "0000ff"},
        {"000000", 0.0, "ffffff"},          // black: saturation 0, value back to 1
        {"nope", 120.0 / 359, "00ff00"},    // no colour: fully saturated
        {"ff0000", -0.01, std::nullopt},
        {"ff0000", 1.01, std::nullopt},
        {"ff0000", std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(colourTextForHue(c.text, c.x), c.expected) << c.text << " " << c.x;
}

TEST(ColorControlRulesTest, SaturationMovesInThirdsButNeverToGrey) {
    struct Case {
        const char* text;
        SaturationStep step;
        std::optional<double> saturation;  // of the written colour
    };
    // Saturation is counted in thirds, moved by one and limited to 0.01 to 1. From ff0000, 3 - 1 =
    // 2 gives 2/3; from ffaaaa, 1 - 1 = 0 becomes 0.01, since a true grey would lose its hue.
    const Case cases[] = {
        {"ff0000", SaturationStep::down, 2.0 / 3},
        {"ff7f7f", SaturationStep::up, 1.0},  // 0.502: round(1.506) = 2, plus 1
        {"ff8080", SaturationStep::up, 2.0 / 3},  // 0.498: round(1.494) = 1, plus 1
        {"ffaaaa", SaturationStep::down, 0.01},  // 1/3 → never 0
        {"ffffff", SaturationStep::down, 0.01},
        {"ffffff", SaturationStep::up, 1.0 / 3},
        {"ff0000", SaturationStep::up, 1.0},
        {"xyz", SaturationStep::up, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto written = colourTextForSaturationStep(c.text, c.step);
        ASSERT_EQ(written.has_value(), c.saturation.has_value());
        // Past this point the input is known to be a readable colour and the case has an expected
        // saturation, so both can be dereferenced below.
        if (!written) continue;
        const auto colour = hexStringToColor(*written);
        ASSERT_TRUE(colour);
        // The written text has only eight bits per channel, so saturation, hue and value come back
        // slightly rounded and each gets a tolerance.
        EXPECT_NEAR(hsvOf(*colour).saturation, *c.saturation, 0.01);
        EXPECT_EQ(*written, colorToHexString(*colour));  // lower case
        // Hue and value stay.
        const auto before = hsvOf(*hexStringToColor(c.text));
        // White has no hue to compare with, so the check is left out for it.
        if (before.saturation > 0) {
            EXPECT_NEAR(hsvOf(*colour).hue, before.hue, 1.0);
        }
        EXPECT_NEAR(hsvOf(*colour).value, before.value, 1.0 / 255);
    }
    EXPECT_EQ(colourTextForSaturationStep("FF7F7F", SaturationStep::up), "ff0000");
}

// An entry is inactive at the end of the range even though colourTextForSaturationStep still
// returns a text there, such as saturation 0.01 for white moved down. Text that is no colour turns
// both entries off.
TEST(ColorControlRulesTest, StepEntriesAreActiveOnlyWhereTheyChangeSomething) {
    struct Case {
        const char* text;
        bool up, down;
    };
    const Case cases[] = {
        {"ff0000", false, true},
        {"ffffff", true, false},
        {"ff8080", true, true},
        {"bad", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturationStepActive(c.text, SaturationStep::up), c.up) << c.text;
        EXPECT_EQ(saturationStepActive(c.text, SaturationStep::down), c.down) << c.text;
    }
}

// The steps between must keep fractions. The hue of c0392b is about 5.64; rounded to 6, it would
// bring green back as 3a instead of 39.
TEST(ColorControlRulesTest, HsvRoundTripsTheEightBitColours) {
    for (const char* text : {"c0392b", "ff6a00", "123456", "00ff7f", "7f00ff", "010203"}) {
        const auto colour = *hexStringToColor(text);
        EXPECT_EQ(colorToHexString(colorFromHsv(hsvOf(colour))), text);
    }
}

std::vector<std::string> labels(const std::vector<TempoLockEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries) result.push_back(e.label);
    return result;
}

TEST(TempoControlRulesTest, LockMenusOfferTheOtherStates) {
    const std::vector<std::string> uab{"U", "A", "B"};
    struct Case {
        std::vector<std::string> options;
        std::string lock;
        bool locked;
        std::vector<std::string> labels;
    };
    // The first option is the unlocked state and keeps its bare name; the others get the prefix.
    // The current state is left out, so an unknown "?" counts as locked and is offered all three,
    // while a single option leaves nothing to choose.
    const Case cases[] = {
        {uab, "U", false, {"Lock: A", "Lock: B"}},
        {uab, "A", true, {"U", "Lock: B"}},
        {uab, "B", true, {"U", "Lock: A"}},
        {uab, "?", true, {"U", "Lock: A", "Lock: B"}},
        {{"Free"}, "Free", false, {}},
        {{}, "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        EXPECT_EQ(tempoIsLocked(c.options, c.lock), c.locked);
        EXPECT_EQ(labels(tempoLockEntries(c.options, c.lock, "Lock")), c.labels);
    }
}

TEST(TempoControlRulesTest, KeysMapBackToTheOptionTheyWrite) {
    // With A as the current lock, the entries are U and then B. The keys are taken from the
    // entries themselves, so the test does not depend on how a key is written.
    const auto entries = tempoLockEntries({"U", "A", "B"}, "A", "Lock");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].unlocks);
    EXPECT_EQ(tempoLockOptionOfKey(entries, entries[0].key), "U");
    EXPECT_EQ(tempoLockOptionOfKey(entries, entries[1].key), "B");
    // Keys that belong to no lock entry give no option, so choosing some other menu entry is not
    // taken for a lock change.
    EXPECT_EQ(tempoLockOptionOfKey(entries, "set_default_value"), std::nullopt);
    EXPECT_EQ(tempoLockOptionOfKey(entries, "root\\app\\x"), std::nullopt);
}

}  // namespace
}  // namespace ferlo
