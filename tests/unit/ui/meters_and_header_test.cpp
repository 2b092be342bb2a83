#include "ui/rules/header_lines.h"
#include "ui/rules/meters_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferlo {
namespace {

TEST(HeaderLinesTest, AliasFirstThenNameThenDashes) {
    struct Case {
        std::optional<std::string> alias, name, author;
        HeaderLines lines;
    };
    const Case cases[] = {
        {"Stage left", "FX50", "Ferlo", {"Stage left", "FX50 - Ferlo"}},
        {"Stage left", std::nullopt, std::nullopt, {"Stage left", "-- - --"}},
        {"Stage left", "", "", {"Stage left", "-- - --"}},
        {"", "FX50", "Ferlo", {"FX50", "Ferlo"}},
        {std::nullopt, "FX50", std::nullopt, {"FX50", "--"}},
        {std::nullopt, std::nullopt, "Ferlo", {"--", "Ferlo"}},
        {std::nullopt, std::nullopt, std::nullopt, {"--", "--"}},
    };
    for (const auto& c : cases) EXPECT_EQ(headerLines(c.alias, c.name, c.author), c.lines) << c.lines.title;
}

MeterReading meter(std::string name, double value, double min = -60, double max = 0) {
    return {"root\\sys\\_meters\\" + name, std::move(name), min, max, value};
}

TEST(MetersLayoutTest, TheCubeAndItsMarks) {
    EXPECT_NEAR(meterFraction(-12, -60, 0), 0.512, 1e-9);
    EXPECT_NEAR(meterFraction(-3, -60, 0), 0.857375, 1e-9);
    EXPECT_EQ(meterFraction(-60, -60, 0), 0);
    // A level at or below its scale's bottom still shows a stub.
    EXPECT_EQ(meterBarLength(meterFraction(-80, -60, 0), 200), kMinimumBarLength);
    EXPECT_EQ(meterBarLength(1.0, 200), 200);
    EXPECT_EQ(meterFraction(-10, 0, 0), 0);  // a broken scale draws nothing, and no NaN
}

// Whatever level a device reports, the bar stays on its strip.
TEST(MetersLayoutTest, TheBarStaysInsideItsArea) {
    struct Case {
        double value, width, length;
    };
    const Case cases[] = {
        {0, 200, 200},     // the top of the scale fills the area
        {6, 200, 200},     // above the top: still the area, not beyond it
        {1e9, 200, 200},
        {-30, 200, 25},    // half the scale: an eighth of the area
        {-60, 200, kMinimumBarLength},
        {-90, 200, kMinimumBarLength},
        {6, 3, 3},         // an area narrower than the stub
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(meterBarLength(meterFraction(c.value, -60, 0), c.width), c.length) << c.value << " on " << c.width;
    }
}

TEST(MetersLayoutTest, GroupsKeepOnlyMetersOnTheFirstMetersScale) {
    const auto layout = metersLayout({
        meter("_inL", -20),
        meter("_inR", -30),
        meter("_inAux", -30, -48),     // another scale than the first input: left out
        meter("_outL", -10, -60, 3),   // max must be 0
        meter("_outR", -10, -6),       // min must be at most -12
        meter("_outM", -10),
        meter("_dsp", 40, 0, 100),     // neither input nor output
    });
    ASSERT_EQ(layout.inputs.meters.size(), 2u);
    EXPECT_EQ(layout.inputs.meters[1].name, "_inR");
    ASSERT_EQ(layout.outputs.meters.size(), 1u);
    EXPECT_EQ(layout.outputs.meters[0].name, "_outM");
    EXPECT_NEAR(layout.inputs.markMinus12, 0.512, 1e-9);
    EXPECT_NEAR(layout.inputs.barFractions[0], std::pow(40.0 / 60, 3), 1e-9);
}

TEST(MetersLayoutTest, OneClippingMeterTurnsOnlyItsOwnGroup) {
    const auto layout = metersLayout({meter("_inL", -2), meter("_inR", -40), meter("_outL", -3.5)});
    EXPECT_TRUE(layout.inputs.clipping);
    EXPECT_FALSE(layout.outputs.clipping);
    EXPECT_TRUE(metersLayout({meter("_outL", -3)}).outputs.clipping);  // -3 itself clips
}

TEST(MetersLayoutTest, OnlyOutputsOrNothing) {
    const auto outputs = metersLayout({meter("_outL", -20)});
    EXPECT_TRUE(outputs.inputs.meters.empty());
    EXPECT_EQ(outputs.outputs.meters.size(), 1u);
    EXPECT_TRUE(metersLayout({}).empty());
}

}  // namespace
}  // namespace ferlo
