// A kept roast drawn as a chart: which probes, which lines, which phases.

#include "ui/rules/roast_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferlo {
namespace {

// A roast of `seconds` samples one second apart, bean temperature rising by 1
// a second from 100, the events at the given seconds.
RoastRecord roastWith(int seconds, const std::vector<std::pair<int, const char*>>& events, bool xtMeasured) {
    RoastRecord record;
    for (int i = 0; i < seconds; ++i) {
        RoastSample sample;
        sample.seconds = i;
        sample.phase = "ROASTING";
        for (const auto& [at, name] : events)
            if (at == i) sample.event = name;
        sample[RoastChannel::bt] = 100 + i;
        sample[RoastChannel::et] = 200;
        sample[RoastChannel::xt] = xtMeasured ? 150 : 0;
        sample[RoastChannel::ror] = 5;
        record.samples.push_back(sample);
    }
    return record;
}

TEST(RoastChartTest, ProbesEventsAndPhasesOfAKeptRoast) {
    const auto record = roastWith(600,
                                  {{0, roast_event::charge},
                                   {60, roast_event::turningPoint},
                                   {240, roast_event::dryEnd},
                                   {420, roast_event::firstCrack},
                                   {540, roast_event::drop}},
                                  true);
    const ChartData chart = roastChartData(record, false);
    EXPECT_EQ(chart.unit, "°C");
    EXPECT_EQ(chart.secondaryUnit, "°C/min");
    // BT (highlighted), ET and the measured XT; HT and AT logged zeros only.
    ASSERT_EQ(chart.primary.size(), 3u);
    EXPECT_EQ(chart.primary[0].label, "BT");
    EXPECT_TRUE(chart.primary[0].highlighted);
    EXPECT_TRUE(chart.primary[1].highlighted);
    EXPECT_FALSE(chart.primary[2].highlighted);
    EXPECT_EQ(chart.yAxisSecondaryMarginPre, 0);
    // The roast's figures in the caption.
    EXPECT_NE(chart.description.find("Total time: 9:00"), std::string::npos) << chart.description;
    EXPECT_NE(chart.description.find("First crack: 7:00"), std::string::npos) << chart.description;
    EXPECT_EQ(chart.primary[0].values[10], 110);
    EXPECT_EQ(chart.primary[0].timeAt(10), 10);
    EXPECT_EQ(chart.primary[2].label, "XT");
    ASSERT_EQ(chart.secondary.size(), 1u);
    EXPECT_EQ(chart.secondary[0].label, "RoR");

    std::vector<std::pair<std::string, double>> lines;
    for (const auto& marker : chart.verticalLines) lines.emplace_back(marker.label, marker.time);
    EXPECT_EQ(lines,
              (std::vector<std::pair<std::string, double>>{{"TP", 60}, {"DE", 240}, {"FC", 420}, {"Drop", 540}}));
    ASSERT_EQ(chart.horizontalRanges.size(), 3u);
    EXPECT_EQ(chart.horizontalRanges[0].from, 0);
    EXPECT_EQ(chart.horizontalRanges[0].to, 240);
    EXPECT_EQ(chart.horizontalRanges[1].to, 420);
    EXPECT_EQ(chart.horizontalRanges[2].to, 540);
}

TEST(RoastChartTest, ARoastCutShortDrawsWhatItHas) {
    // No dry end, no crack, no drop (the application stopped): drying runs to
    // the last sample, no other phase, no line.
    const auto record = roastWith(100, {{0, roast_event::charge}}, false);
    const ChartData chart = roastChartData(record, true);
    EXPECT_EQ(chart.primary.size(), 2u);
    // The log's Celsius, drawn in Fahrenheit with its unit; a rise of 1 °C/min is 1.8 °F/min.
    EXPECT_EQ(chart.unit, "°F");
    EXPECT_EQ(chart.secondaryUnit, "°F/min");
    EXPECT_DOUBLE_EQ(chart.primary[0].values[0], record.samples[0][RoastChannel::bt] * 1.8 + 32);
    EXPECT_DOUBLE_EQ(chart.secondary[0].values[5], record.samples[5][RoastChannel::ror] * 1.8);
    EXPECT_TRUE(chart.verticalLines.empty());
    ASSERT_EQ(chart.horizontalRanges.size(), 1u);
    EXPECT_EQ(chart.horizontalRanges[0].to, 99);

    const ChartSeries reference = roastReferenceSeries(record, "Reference");
    EXPECT_TRUE(reference.faded);
    EXPECT_FALSE(reference.highlighted);
    EXPECT_EQ(reference.values.size(), 100u);
    EXPECT_EQ(reference.label, "Reference");
}

}  // namespace
}  // namespace ferlo
