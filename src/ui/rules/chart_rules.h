#pragma once

// The time-curve charts' arithmetic: axis ranges, label space and spacing,
// labels, curve styles, bands, marker lines, the tooltip and the level gauge.
// The painter and the Qt Quick item only draw what these decide.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// One curve. Value j sits at time j * interval unless `times` gives each
// value its own time (samples taken by the application).
struct ChartSeries {
    std::vector<double> values;
    std::vector<double> times;
    std::string label;
    std::uint32_t colour = 0xFF000000;  // seed of the curve's scheme
    bool highlighted = false;
    bool belowArea = false;
    bool dottedLine = false;
    // Drawn thin and pale behind the others: a reference, not a reading.
    bool faded = false;
    double interval = 1.0;

    std::size_t size() const { return values.size(); }
    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
    double timeAt(std::size_t j) const { return j < times.size() ? times[j] : static_cast<double>(j) * interval; }
};

struct ChartMarker {
    double time = 0.0;
    std::string label;
    std::uint32_t colour = 0xFF000000;
    bool dashed = false;
    friend bool operator==(const ChartMarker&, const ChartMarker&) = default;
};

struct ChartBand {
    std::uint32_t colour = 0xFF000000;  // seed; the band takes its scheme's container shade
    double from = 0.0;
    double to = 0.0;
    friend bool operator==(const ChartBand&, const ChartBand&) = default;
};

inline constexpr char kNoUnit[] = "NONE";
inline constexpr char kClockUnit[] = "hh_mm_ss";

// Everything one chart shows.
struct ChartData {
    std::vector<ChartSeries> primary;
    std::vector<ChartSeries> secondary;
    std::string unit = kNoUnit;
    std::string secondaryUnit = kNoUnit;
    std::string xAxisUnit = kClockUnit;
    std::optional<double> xAxisMax;
    std::optional<double> primaryAxisYMin, primaryAxisYMax, secondaryAxisYMin;
    double yAxisMarginPre = 10, yAxisMarginPost = 10;
    double yAxisSecondaryMarginPre = 10, yAxisSecondaryMarginPost = 10;
    bool absoluteYLimits = false;
    std::string description;
    std::vector<ChartMarker> verticalLines;
    std::vector<ChartBand> horizontalRanges;

    bool hasSecondaryAxis() const { return secondaryUnit != kNoUnit; }
    friend bool operator==(const ChartData&, const ChartData&) = default;
};

struct ChartRanges {
    double xMin = 0, xMax = 10;
    double yMin = -10, yMax = 10;
    double y2Min = -10, y2Max = 10;
};

// The time axis keeps 10 seconds after the last value.
inline constexpr double kTimeMarginAfter = 10.0;

ChartRanges chartRanges(const ChartData& data);

// Room for labels and the distance between grid lines, from the chart's size.
// A step of none leaves it to the painter.
struct ChartLabelLayout {
    double leftWidth = 0, rightWidth = 0, bottomHeight = 0;
    std::optional<double> timeStep, primaryStep, secondaryStep;
};

ChartLabelLayout chartLabelLayout(const ChartData& data, const ChartRanges& ranges, double width, double height);

// "02:05", "1:02:05" for the clock unit; the whole number and the unit otherwise.
std::string timeLabel(double seconds, const std::string& xAxisUnit);
// The value with no decimals followed by the unit.
std::string valueLabel(double value, const std::string& unit);

struct CurveStyle {
    std::uint32_t line = 0;
    double width = 1;
    std::optional<std::uint32_t> glow;  // blur colour, highlighted primary curves only
    bool dashed = false;                // 8 on, 4 off
    std::optional<std::uint32_t> fill;  // under the curve
};

// `themePrimary` is the glow of a highlighted primary curve.
CurveStyle curveStyle(const ChartSeries& series, bool secondaryAxis, bool dark, std::uint32_t themePrimary);

// A band's colour with its alpha; none when it spans no time.
std::optional<std::uint32_t> bandColour(const ChartBand& band, bool dark);

// The index of the value shown at a touched time: the sample nearest to it,
// none when the series has no value there.
std::optional<std::size_t> seriesIndexAt(const ChartSeries& series, double time);

// The touch tooltip's text, lines joined by CR LF.
std::string chartTooltip(const ChartData& data, double time);

// The bar of a level gauge `boxHeight` high: 4 pixels at or below `min`, the
// box height less 4 at or above `max`, 4 when the range is empty.
double gaugeBarHeight(double value, double min, double max, double boxHeight);

// Points of a curve reduced for a plot `columns` pixels wide: where a column
// holds more than one point, its lowest and highest in time order, so a dense
// curve keeps its shape and its peaks. `xMin`/`xMax` map to the columns.
struct ChartPoint {
    double t, v;
};
std::vector<ChartPoint> decimatedPoints(const ChartSeries& series, double xMin, double xMax, int columns);

}  // namespace ferlo
