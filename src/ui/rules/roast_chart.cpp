#include "ui/rules/roast_chart.h"

#include "roast/roast_summary.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ferlo {

namespace {

struct ProbeLine {
    RoastChannel channel;
    const char* label;
    std::uint32_t colour;
    bool alwaysShown;
};

// The colours follow the roaster panel's probes: bean warm red, environment
// orange, the others cooler so they do not compete with the bean curve.
constexpr ProbeLine kProbeLines[] = {
    {RoastChannel::bt, "BT", 0xFFB3261E, true},  {RoastChannel::et, "ET", 0xFFE8833A, true},
    {RoastChannel::ht, "HT", 0xFF7D5260, false}, {RoastChannel::xt, "XT", 0xFF386A20, false},
    {RoastChannel::at, "AT", 0xFF006A6A, false},
};
constexpr std::uint32_t kRateOfRiseColour = 0xFF3A5BA0;
constexpr std::uint32_t kEventColour = 0xFF49454F;

struct EventLine {
    const char* event;
    const char* label;
};
constexpr EventLine kEventLines[] = {
    {roast_event::turningPoint, "TP"},    {roast_event::dryEnd, "DE"},
    {roast_event::firstCrack, "FC"},      {roast_event::secondCrack, "SC"},
    {roast_event::drop, "Drop"},          {roast_event::linkLost, "Link lost"},
    {roast_event::linkBack, "Link back"}, {roast_event::interrupted, "Interrupted"},
};

bool measuredNonZero(const RoastRecord& record, RoastChannel channel) {
    return std::any_of(record.samples.begin(), record.samples.end(),
                       [&](const RoastSample& s) { return std::isfinite(s[channel]) && s[channel] != 0.0; });
}

}  // namespace

ChartSeries roastChannelSeries(const RoastRecord& record, RoastChannel channel, bool fahrenheit) {
    const bool temperature = isTemperatureChannel(channel);
    ChartSeries series;
    series.values.reserve(record.samples.size());
    series.times.reserve(record.samples.size());
    for (const auto& sample : record.samples) {
        double value = sample[channel];
        if (!std::isfinite(value)) continue;
        if (fahrenheit) value = temperature ? value * 1.8 + 32.0 : value * 1.8;
        series.values.push_back(value);
        series.times.push_back(sample.seconds);
    }
    return series;
}

ChartData roastChartData(const RoastRecord& record, bool fahrenheit) {
    ChartData chart;
    chart.unit = fahrenheit ? "\u00B0F" : "\u00B0C";
    chart.secondaryUnit = chart.unit + "/min";
    chart.xAxisUnit = kClockUnit;
    for (const auto& line : kProbeLines) {
        // A probe that was never connected logs zeros all along.
        if (!line.alwaysShown && !measuredNonZero(record, line.channel)) continue;
        ChartSeries series = roastChannelSeries(record, line.channel, fahrenheit);
        series.label = line.label;
        series.colour = line.colour;
        // The two curves a roaster reads first stand out; the other probes stay quiet.
        series.highlighted = line.channel == RoastChannel::bt || line.channel == RoastChannel::et;
        chart.primary.push_back(std::move(series));
    }
    ChartSeries rise = roastChannelSeries(record, RoastChannel::ror, fahrenheit);
    // The rise is drawn from 0 up, as on the panel: the fall after the charge stays in the log.
    for (auto& value : rise.values) value = std::max(0.0, value);
    rise.label = "RoR";
    rise.colour = kRateOfRiseColour;
    chart.secondary.push_back(std::move(rise));
    chart.secondaryAxisYMin = 0;
    chart.yAxisSecondaryMarginPre = 0;  // a rise is never below 0

    for (const auto& line : kEventLines)
        if (const auto at = record.eventTime(line.event))
            chart.verticalLines.push_back({*at, line.label, kEventColour, true});

    // Drying up to dry end (or first crack), Maillard up to first crack,
    // development up to the drop (or the last sample).
    const double end = record.samples.empty() ? 0.0 : record.samples.back().seconds;
    const auto dryEnd = record.eventTime(roast_event::dryEnd);
    const auto firstCrack = record.eventTime(roast_event::firstCrack);
    const double drop = record.eventTime(roast_event::drop).value_or(end);
    const double dryingEnd = dryEnd.value_or(firstCrack.value_or(drop));
    chart.horizontalRanges.push_back({0xFF8AA65B, 0.0, dryingEnd});
    if (dryEnd) chart.horizontalRanges.push_back({0xFFC9A227, *dryEnd, firstCrack.value_or(drop)});
    if (firstCrack) chart.horizontalRanges.push_back({0xFF8B5A2B, *firstCrack, drop});
    // The figures roasters compare, in the caption.
    std::string caption;
    for (const auto& figure : roastSummaryLines(summarizeRoast(record), fahrenheit)) {
        if (!caption.empty()) caption += "   ";
        caption += figure;
    }
    chart.description = record.samples.empty() ? "empty roast" : caption;
    return chart;
}

ChartSeries roastReferenceSeries(const RoastRecord& record, const std::string& label) {
    ChartSeries series = roastChannelSeries(record, RoastChannel::bt, false);
    series.label = label;
    series.colour = kProbeLines[0].colour;
    series.faded = true;
    return series;
}

}  // namespace ferlo
