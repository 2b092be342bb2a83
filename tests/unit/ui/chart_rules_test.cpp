/*
 * Checks the calculations behind the charts and gauges as plain functions, with no painting
 * involved. Most tests build a ChartData or ChartSeries, often with ramp, and compare the answer
 * with figures worked out by hand. Series without times use the index of a value as its time in
 * seconds, which is why axis ends and tooltips follow from the number of values. The ranges feed
 * the label layout, which turns a span and a drawing size into label intervals. The remaining
 * tests cover label texts, colours, tooltips, bar heights and the thinning of dense curves.
 */
#include "ui/rules/chart_rules.h"

#include "ui/theme/color_scheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ferlo {
namespace {

// Evenly spaced values with both ends included, so count values make count - 1 steps: ramp(20,
// 220, 201) rises by exactly 1 per index. A single value is handled apart because the division
// would be 0 / 0, and a count of 0 gives an empty series.
ChartSeries ramp(double from, double to, std::size_t count, std::string label = "S") {
    ChartSeries s;
    s.label = std::move(label);
    for (std::size_t j = 0; j < count; ++j)
        s.values.push_back(count == 1 ? from : from + (to - from) * static_cast<double>(j) / (count - 1.0));
    return s;
}

TEST(ChartRangesTest, MarginsFixedLimitsAndTheTimeAxisEnd) {
    struct Case {
        const char* name;
        ChartData data;
        ChartRanges expected;
    };
    ChartData plain;
    // The last index is 200, so the time axis ends at 200 + 10 = 210. The default margin of 10 on
    // each side turns the values 20 to 220 into 10 to 230.
    plain.primary = {ramp(20, 220, 201)};
    ChartData fixed = plain;
    fixed.primaryAxisYMin = 0;
    fixed.primaryAxisYMax = 250;
    fixed.absoluteYLimits = true;
    // Fixed limits closer than the margins move unless they are absolute.
    ChartData tooClose = plain;
    // The margins ask for 10 to 230, so 15 and 225 both lie inside them and give way. With
    // absolute limits the same two numbers stand.
    tooClose.primaryAxisYMin = 15;
    tooClose.primaryAxisYMax = 225;
    ChartData tooCloseAbsolute = tooClose;
    tooCloseAbsolute.absoluteYLimits = true;
    ChartData shortAxis;
    // 595 values end at index 594, and 594 + 10 = 604 is beyond the requested 600, so 604 wins. A
    // requested 900 is larger and is kept.
    shortAxis.primary = {ramp(0, 1, 595)};
    shortAxis.xAxisMax = 600;
    ChartData longAxis = shortAxis;
    longAxis.xAxisMax = 900;
    ChartData flat;
    // With no margins, equal values would give the axis no height; the upper end is then set one
    // higher, 50 to 51.
    flat.primary = {ramp(50, 50, 30)};
    flat.yAxisMarginPre = flat.yAxisMarginPost = 0;
    ChartData secondary;
    secondary.primary = {ramp(100, 200, 11)};
    // The longer secondary curve sets the time axis: 61 values end at 60, giving 70. Its own value
    // axis runs from the fixed 0 to 15 + 5 = 20. Once the unit is taken away, the primary curve
    // alone gives 10 + 10 = 20 for time, and the second axis keeps only its margins, 0 to 5.
    secondary.secondary = {ramp(0, 15, 61)};
    secondary.secondaryUnit = "C";
    secondary.secondaryAxisYMin = 0;
    secondary.yAxisSecondaryMarginPre = 0;
    secondary.yAxisSecondaryMarginPost = 5;
    ChartData hiddenSecondary = secondary;  // no unit: the secondary curves count for nothing
    hiddenSecondary.secondaryUnit = kNoUnit;

    // The expected numbers are in the order xMin, xMax, yMin, yMax, y2Min, y2Max. Where there is
    // no secondary curve, the last two are the default margins around zero.
    const Case cases[] = {
        {"default margins", plain, {0, 210, 10, 230, -10, 10}},
        {"absolute limits", fixed, {0, 210, 0, 250, -10, 10}},
        {"limits inside the margins", tooClose, {0, 210, 10, 230, -10, 10}},
        {"absolute limits inside the margins", tooCloseAbsolute, {0, 210, 15, 225, -10, 10}},
        {"axis end before the last value + 10", shortAxis, {0, 604, -10, 11, -10, 10}},
        {"axis end given", longAxis, {0, 900, -10, 11, -10, 10}},
        {"no series", ChartData{}, {0, 10, -10, 10, -10, 10}},
        {"flat data without margins", flat, {0, 39, 50, 51, -10, 10}},
        {"secondary axis", secondary, {0, 70, 90, 210, 0, 20}},
        {"secondary axis without unit", hiddenSecondary, {0, 20, 90, 210, 0, 5}},
    };
    for (const auto& c : cases) {
        const auto r = chartRanges(c.data);
        EXPECT_DOUBLE_EQ(r.xMin, c.expected.xMin) << c.name;
        EXPECT_DOUBLE_EQ(r.xMax, c.expected.xMax) << c.name;
        EXPECT_DOUBLE_EQ(r.yMin, c.expected.yMin) << c.name;
        EXPECT_DOUBLE_EQ(r.yMax, c.expected.yMax) << c.name;
        EXPECT_DOUBLE_EQ(r.y2Min, c.expected.y2Min) << c.name;
        EXPECT_DOUBLE_EQ(r.y2Max, c.expected.y2Max) << c.name;
    }
}

// The values are 20, 30, 40 and NaN. The highest real value gives 40 + 10 = 50, and the last real
// index gives 2 + 10 = 12; counting the NaN's place would end the axis at 13.
TEST(ChartRangesTest, NotANumberIsNoPoint) {
    ChartData d;
    d.primary = {ramp(20, 40, 3)};
    d.primary[0].values.push_back(std::numeric_limits<double>::quiet_NaN());
    const auto r = chartRanges(d);
    EXPECT_DOUBLE_EQ(r.yMax, 50);
    EXPECT_DOUBLE_EQ(r.xMax, 12);
}

TEST(ChartLabelLayoutTest, SpacingFollowsTheSpaceGiven) {
    struct Case {
        const char* name;
        std::string unit, xUnit, secondaryUnit;
        double width, height;
        double left, right, bottom;
        // How many intervals the span is divided into, not the interval itself. No value means the
        // space is too small for one label.
        std::optional<int> timeSteps, valueSteps;
    };
    // The counts fit whole slots 56 wide and 48 high in what the label strips leave. 400 - 40 =
    // 360 gives 6 and 400 - 80 = 320 gives 5, while 112 by 48 is just enough for 2 and 1. In the
    // last case 50 by 40 remains, too little either way.
    const Case cases[] = {
        {"unit, hidden time labels", "C", kNoUnit, kNoUnit, 400, 280, 40, 0, 0, 6, 5},
        {"time labels take 20 below", "C", kClockUnit, kNoUnit, 400, 280, 40, 0, 20, 6, 5},
        {"secondary axis takes the left width on the right", "C", kNoUnit, "C", 400, 96, 40, 40, 0, 5, 2},
        {"no units at all", kNoUnit, kNoUnit, kNoUnit, 112, 48, 0, 0, 0, 2, 1},
        {"too small for one label", "C", kClockUnit, kNoUnit, 90, 60, 40, 0, 20, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ChartData d;
        d.unit = c.unit;
        d.xAxisUnit = c.xUnit;
        d.secondaryUnit = c.secondaryUnit;
        // Spans of 600 and 300 make the intervals easy to check: 6 time steps are 100 apart and 5
        // value steps are 60 apart.
        const ChartRanges r{0, 600, 0, 300, 0, 20};
        const auto l = chartLabelLayout(d, r, c.width, c.height);
        EXPECT_EQ(l.leftWidth, c.left) << c.name;
        EXPECT_EQ(l.rightWidth, c.right) << c.name;
        EXPECT_EQ(l.bottomHeight, c.bottom) << c.name;
        // An assertion rather than an expectation, because the interval is dereferenced next. A
        // failure here ends the test, so later cases are not run.
        ASSERT_EQ(l.timeStep.has_value(), c.timeSteps.has_value()) << c.name;
        if (c.timeSteps) {
            EXPECT_DOUBLE_EQ(*l.timeStep, 600.0 / *c.timeSteps) << c.name;
        }
        ASSERT_EQ(l.primaryStep.has_value(), c.valueSteps.has_value()) << c.name;
        if (c.valueSteps) {
            EXPECT_DOUBLE_EQ(*l.primaryStep, 300.0 / *c.valueSteps) << c.name;
        }
        // The second axis needs both a unit and enough height for the primary labels; either one
        // missing leaves it without an interval.
        EXPECT_EQ(l.secondaryStep.has_value(), c.secondaryUnit != kNoUnit && c.valueSteps.has_value()) << c.name;
    }
    // A span of nothing leaves the spacing to the painter.
    EXPECT_FALSE(chartLabelLayout(ChartData{}, ChartRanges{5, 5, 0, 1, 0, 1}, 400, 280).timeStep);
}

TEST(ChartLabelsTest, TimeAndValueTexts) {
    struct Case {
        double value;
        const char* unit;
        const char* time;
    };
    // Hours appear from 3600 on, and 3599 is the last value in the two-part form. Plain seconds
    // lose their fraction, and without a unit there is no time text at all.
    const Case times[] = {
        {125, kClockUnit, "02:05"},
        {3599, kClockUnit, "59:59"},
        {3600, kClockUnit, "1:00:00"},
        {3725, kClockUnit, "1:02:05"},
        {0, kClockUnit, "00:00"},
        {90.4, "s", "90s"},
        {90, kNoUnit, ""},
    };
    for (const auto& c : times) EXPECT_EQ(timeLabel(c.value, c.unit), c.time) << c.value;
    EXPECT_EQ(valueLabel(212.6, "C"), "213C");
    // Rounding -0.4 gives a negative zero, which ordinary number formatting prints as "-0"; the
    // label must drop that sign.
    EXPECT_EQ(valueLabel(-0.4, "%"), "0%");
    EXPECT_EQ(valueLabel(12, kNoUnit), "12");
}

TEST(ChartStyleTest, CurveStylesComeFromTheSeriesColour) {
    const std::uint32_t seed = 0xFFEF6C00;
    const auto light = colorSchemeFromSeed(seed, false);
    // Deliberately unlike the colours of the series' own scheme, so the glow check shows that the
    // glow comes from the theme and not from the series.
    const std::uint32_t themePrimary = 0xFF123456;
    ChartSeries s;
    s.colour = seed;

    auto style = curveStyle(s, false, false, themePrimary);
    EXPECT_EQ(style.line, light.primaryContainer);
    EXPECT_EQ(style.width, 1);
    EXPECT_FALSE(style.glow);
    EXPECT_FALSE(style.dashed);
    EXPECT_FALSE(style.fill);

    s.highlighted = true;
    s.dottedLine = true;
    s.belowArea = true;
    style = curveStyle(s, false, false, themePrimary);
    EXPECT_EQ(style.line, light.primary);
    EXPECT_EQ(style.width, 3);
    EXPECT_EQ(style.glow, themePrimary);
    EXPECT_TRUE(style.dashed);
    // The mask keeps red, green and blue and replaces the top byte, the opacity: 0xA0 is 160 of
    // 255, about 63 percent.
    EXPECT_EQ(style.fill, (light.surfaceContainerHighest & 0x00FFFFFFu) | 0xA0000000u);

    // Secondary curves never glow; dark mode takes the dark scheme.
    style = curveStyle(s, true, true, themePrimary);
    EXPECT_EQ(style.line, colorSchemeFromSeed(seed, true).primary);
    EXPECT_FALSE(style.glow);

    // A reference is pale and thin, whatever else it is marked.
    s.faded = true;
    style = curveStyle(s, false, false, themePrimary);
    // The series is still highlighted, so the pale line starts from primary and not from
    // primaryContainer, at 0x5A, about 35 percent. Its glow and fill are dropped although the
    // marks that brought them are still set.
    EXPECT_EQ(style.line, (light.primary & 0x00FFFFFFu) | 0x5A000000u);
    EXPECT_EQ(style.width, 2);
    EXPECT_FALSE(style.glow);
    EXPECT_FALSE(style.fill);
}

// The two numbers after the colour are the start and the end. An equal pair and a reversed pair
// give no colour, so the caller has nothing to paint.
TEST(ChartStyleTest, BandsShadeOnlyAPositiveSpan) {
    const auto scheme = colorSchemeFromSeed(0xFF4CAF50, false);
    EXPECT_FALSE(bandColour({0xFF4CAF50, 300, 300}, false));
    EXPECT_FALSE(bandColour({0xFF4CAF50, 420, 300}, false));
    EXPECT_EQ(bandColour({0xFF4CAF50, 300, 420}, false), (scheme.primaryContainer & 0x00FFFFFFu) | 0x50000000u);
}

// BT's value equals its time and the target rises by 0.1 per second, hence 125.0 and 12.5 at 125.
// ET has 100 values and ends at 99, so it has no row at 125 but does have one at 50.2. Primary
// rows come first, then secondary ones, then the time.
TEST(ChartTooltipTest, ValuesOfEverySeriesAtTheTouchedTime) {
    ChartData d;
    d.unit = "C";
    d.primary = {ramp(0, 200, 201, "BT"), ramp(100, 100, 100, "ET")};
    d.secondary = {ramp(0, 20, 201, "ROR Target")};
    d.secondaryUnit = "C";
    EXPECT_EQ(chartTooltip(d, 125), "BT: 125.0C\r\nROR Target: 12.5C\r\nTime: 02:05");
    EXPECT_EQ(chartTooltip(d, 50.2), "BT: 50.0C\r\nET: 100.0C\r\nROR Target: 5.0C\r\nTime: 00:50");
    // Beyond every curve only the time is left.
    EXPECT_EQ(chartTooltip(d, 400), "Time: 06:40");
}

// 10.2 is nearer to 10 and 10.3 is nearer to 10.5. 19.1 is 0.9 before the last sample and still
// counts, but 15 lies 4 from its nearest neighbour and 8.9 lies 1.1 before the first, so neither
// has an answer.
TEST(ChartTooltipTest, SampledSeriesAnswerTheNearestSampleWithinASecond) {
    ChartSeries s;
    s.values = {1, 2, 3, 4};
    s.times = {10, 10.5, 11, 20};
    struct Case {
        double time;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {{10.2, 0}, {10.3, 1}, {11.6, 2}, {19.1, 3}, {15, std::nullopt}, {8.9, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(seriesIndexAt(s, c.time), c.index) << c.time;
}

// The bar stays between 4 and 44 in a box of 48, so an empty gauge still shows a sliver. Values
// outside the range stop at those ends. An empty range, which would divide by zero, and NaN both
// give the smallest bar.
TEST(GaugeTest, BarHeight) {
    struct Case {
        double value, min, max, box, bar;
    };
    const Case cases[] = {
        {50, 0, 100, 48, 24},  {150, 0, 100, 48, 44}, {-5, 0, 100, 48, 4},           {0, 0, 100, 48, 4},
        {100, 0, 100, 48, 44}, {50, 50, 50, 48, 4},   {std::nan(""), 0, 100, 48, 4},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(gaugeBarHeight(c.value, c.min, c.max, c.box), c.bar) << c.value;
}

TEST(DecimationTest, DenseCurvesKeepTheirExtremesAndOrder) {
    ChartSeries s;
    // The ordinary values stay between 0 and 359.9, so the two outliers are the only extremes
    // beyond them. Simply taking every 18th point to reach 200 would miss both, as neither 1234
    // nor 2000 is a multiple of 18.
    for (int j = 0; j < 3600; ++j) s.values.push_back(j == 1234 ? 500.0 : j == 2000 ? -50.0 : j * 0.1);
    const auto points = decimatedPoints(s, 0, 3600, 100);
    EXPECT_LE(points.size(), 200u);
    bool peak = false, dip = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Exact comparison is right here: thinning has to pass original samples through, not
        // averages.
        peak |= points[i].v == 500.0;
        dip |= points[i].v == -50.0;
        // Strictly rising times mean that a low and a high taken from the same stretch must come
        // out in time order, and that one sample may not appear twice.
        if (i > 0) {
            EXPECT_LT(points[i - 1].t, points[i].t);
        }
    }
    EXPECT_TRUE(peak);
    EXPECT_TRUE(dip);
    EXPECT_DOUBLE_EQ(points.front().t, 0);
    EXPECT_DOUBLE_EQ(points.back().t, 3599);
    // A sparse curve is drawn as it is.
    EXPECT_EQ(decimatedPoints(ramp(0, 1, 50), 0, 60, 100).size(), 50u);
}

}  // namespace
}  // namespace ferlo
