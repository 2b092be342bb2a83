/*
 * Works out what a time chart shows from its data: axis ranges, grid steps, labels, colours, the
 * touch tooltip and the points to draw. The ranges come first, because the label layout divides
 * their spans into grid steps. Values that are not finite count as gaps: they are left out of the
 * ranges, the tooltip and the drawn points. Nothing is kept between calls except the colour
 * schemes, which are stored once made and handed out by reference.
 */
#include "ui/rules/chart_rules.h"

#include "base/numbers.h"
#include "tree/node_float.h"
#include "ui/theme/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace ferlo {

namespace {

// Starts inverted (min above max), so the first value added sets both ends, and an untouched
// object is recognised by min > max.
struct Extremes {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void add(double x) {
        min = std::min(min, x);
        max = std::max(max, x);
    }
    bool empty() const { return min > max; }
    // Without values both ends read 0, so a chart with no data still gets finite ranges.
    double low() const { return empty() ? 0.0 : min; }
    double high() const { return empty() ? 0.0 : max; }
};

void addSeries(const std::vector<ChartSeries>& list, Extremes& times, Extremes& values) {
    for (const auto& series : list)
        for (std::size_t j = 0; j < series.size(); ++j) {
            // The time of a gap is skipped as well, so a series that ends in gaps does not stretch
            // the time axis.
            if (!std::isfinite(series.values[j])) continue;
            times.add(series.timeAt(j));
            values.add(series.values[j]);
        }
}

// Flat data with no margin would give an axis without height: the painter
// divides by the span.
void keepHeight(double& bottom, double& top) {
    // The negated comparison also catches NaN and reversed limits: a bottom of 8 with a top of 3
    // becomes 8 to 9.
    if (!(top > bottom)) top = bottom + 1.0;
}

// Schemes are costly to make and charts redraw twice a second with the same few seeds.
const ColorScheme& schemeOf(std::uint32_t seed, bool dark) {
    // References into a std::map survive later insertions and nothing is erased here, so callers
    // may keep the returned reference.
    static std::map<std::pair<std::uint32_t, bool>, ColorScheme> cache;
    // The alpha is forced to opaque, so seeds that differ only in alpha share one entry.
    const auto key = std::make_pair(seed | 0xFF000000u, dark);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, colorSchemeFromSeed(key.first, dark)).first;
    return it->second;
}

std::uint32_t withAlpha(std::uint32_t argb, std::uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

std::string unitSuffix(const std::string& unit) { return unit == kNoUnit ? std::string() : unit; }

}  // namespace

ChartRanges chartRanges(const ChartData& data) {
    Extremes times, values, secondaryValues;
    addSeries(data.primary, times, values);
    // Both axes share one time range, so the secondary series widen it too.
    if (data.hasSecondaryAxis()) addSeries(data.secondary, times, secondaryValues);

    ChartRanges r;
    const double lastTime = times.high();
    r.xMin = times.low();
    r.xMax = data.xAxisMax.value_or(lastTime + kTimeMarginAfter);
    // A given xAxisMax can only lengthen the axis: with the last value at 120, 125 becomes 130
    // while 200 stays.
    if (r.xMax - lastTime < kTimeMarginAfter) r.xMax = lastTime + kTimeMarginAfter;

    const double low = values.low(), high = values.high();
    r.yMax = data.primaryAxisYMax.value_or(high + data.yAxisMarginPost);
    r.yMin = data.primaryAxisYMin.value_or(low - data.yAxisMarginPre);
    // Unless the limits are absolute, they give way to the data and its margin: a highest value of
    // 95 with a margin of 10 moves a primaryAxisYMax of 100 up to 105.
    if (!data.absoluteYLimits) {
        if (r.yMax - high < data.yAxisMarginPost) r.yMax = high + data.yAxisMarginPost;
        if (low - r.yMin < data.yAxisMarginPre) r.yMin = low - data.yAxisMarginPre;
    }
    keepHeight(r.yMin, r.yMax);

    const double low2 = secondaryValues.low(), high2 = secondaryValues.high();
    r.y2Min = data.secondaryAxisYMin.value_or(low2 - data.yAxisSecondaryMarginPre);
    r.y2Max = high2 + data.yAxisSecondaryMarginPost;
    if (!data.absoluteYLimits && low2 - r.y2Min < data.yAxisSecondaryMarginPre)
        r.y2Min = low2 - data.yAxisSecondaryMarginPre;
    keepHeight(r.y2Min, r.y2Max);
    return r;
}

ChartLabelLayout chartLabelLayout(const ChartData& data, const ChartRanges& ranges, double width, double height) {
    ChartLabelLayout l;
    l.leftWidth = data.unit != kNoUnit ? 40 : 0;
    l.bottomHeight = data.xAxisUnit != kNoUnit ? 20 : 0;
    l.rightWidth = data.hasSecondaryAxis() ? l.leftWidth : 0;

    // Counts how many whole cells of `per` pixels fit and divides the span by that: 336 pixels at
    // 56 each make 6 cells, so 600 seconds get a line every 100. Space for less than one cell, or
    // a span that is not positive, gives none.
    const auto step = [](double span, double space, double per) -> std::optional<double> {
        const double count = std::floor(space / per);
        if (count < 1) return std::nullopt;
        const double s = span / count;
        return s > 0 ? std::optional<double>(s) : std::nullopt;
    };
    l.timeStep = step(ranges.xMax - ranges.xMin, width - l.leftWidth - l.rightWidth, 56);
    l.primaryStep = step(ranges.yMax - ranges.yMin, height - l.bottomHeight, 48);
    if (data.hasSecondaryAxis()) l.secondaryStep = step(ranges.y2Max - ranges.y2Min, height - l.bottomHeight, 48);
    return l;
}

std::string timeLabel(double seconds, const std::string& xAxisUnit) {
    if (xAxisUnit == kNoUnit) return {};
    if (xAxisUnit == kClockUnit) return secondsToHHMMSS(seconds);
    return valueLabel(seconds, xAxisUnit);
}

std::string valueLabel(double value, const std::string& unit) {
    const double whole = std::round(value);
    // Rounding -0.4 gives negative zero, which could print with a minus sign; it is replaced by
    // plain zero.
    return formatFixed(whole == 0.0 ? 0.0 : whole, 0) + unitSuffix(unit);
}

CurveStyle curveStyle(const ChartSeries& series, bool secondaryAxis, bool dark, std::uint32_t themePrimary) {
    const ColorScheme& s = schemeOf(series.colour, dark);
    CurveStyle style;
    // Our schemes have no dimmed fixed roles: secondary curves take the primary.
    style.line = series.highlighted || secondaryAxis ? s.primary : s.primaryContainer;
    style.width = series.highlighted ? 3 : 1;
    if (series.highlighted && !secondaryAxis) style.glow = themePrimary;
    style.dashed = series.dottedLine;
    if (series.belowArea) style.fill = withAlpha(s.surfaceContainerHighest, 160);
    // Comes last because it overrides the highlighted look, including its glow and fill; only the
    // dashes are kept.
    if (series.faded) {
        style.line = withAlpha(s.primary, 90);
        style.width = 2;
        style.glow.reset();
        style.fill.reset();
    }
    return style;
}

std::optional<std::uint32_t> bandColour(const ChartBand& band, bool dark) {
    if (!(band.from < band.to)) return std::nullopt;
    return withAlpha(schemeOf(band.colour, dark).primaryContainer, 80);
}

std::optional<std::size_t> seriesIndexAt(const ChartSeries& series, double time) {
    const std::size_t n = series.size();
    if (n == 0 || !std::isfinite(time)) return std::nullopt;
    if (series.times.size() < n) {
        // Values without their own times are evenly spaced: at an interval of 0.5, a touch at 1.3
        // gives 2.6 and picks index 3. The bounds are checked before the cast, since a negative
        // double has no valid size_t value.
        if (!(series.interval > 0)) return std::nullopt;
        const double j = std::round(time / series.interval);
        if (j < 0 || j >= static_cast<double>(n)) return std::nullopt;
        return static_cast<std::size_t>(j);
    }
    // Samples: the nearest one, when it is within a second of the touch.
    const auto end = series.times.begin() + static_cast<std::ptrdiff_t>(n);
    // The binary search needs the times in ascending order; it finds the first sample not before
    // the touch.
    const auto it = std::lower_bound(series.times.begin(), end, time);
    std::size_t best = static_cast<std::size_t>(it - series.times.begin());
    // Steps back when the touch lies after the last sample or the earlier neighbour is strictly
    // closer. On a tie the later one wins: samples at 2 and 3 touched at 2.5 give 3.
    if (best == n || (best > 0 && time - series.times[best - 1] < series.times[best] - time)) --best;
    if (std::abs(series.times[best] - time) > 1.0) return std::nullopt;
    return best;
}

std::string chartTooltip(const ChartData& data, double time) {
    std::string text;
    const auto addLines = [&](const std::vector<ChartSeries>& list, const std::string& unit) {
        for (const auto& series : list) {
            const auto j = seriesIndexAt(series, time);
            if (!j || !std::isfinite(series.values[*j])) continue;
            text += series.label + ": " + formatFixed(series.values[*j], 1) + unitSuffix(unit) + "\r\n";
        }
    };
    addLines(data.primary, data.unit);
    if (data.hasSecondaryAxis()) addLines(data.secondary, data.secondaryUnit);
    return text + "Time: " + secondsToHHMMSS(time);
}

double gaugeBarHeight(double value, double min, double max, double boxHeight) {
    double f = max > min ? (value - min) / (max - min) : 0.0;
    // A value that is not finite draws the lowest bar, even positive infinity.
    if (!std::isfinite(f)) f = 0.0;
    f = std::clamp(f, 0.0, 1.0);
    return (boxHeight - 8.0) * f + 4.0;
}

std::vector<ChartPoint> decimatedPoints(const ChartSeries& series, double xMin, double xMax, int columns) {
    std::vector<ChartPoint> out;
    const std::size_t n = series.size();
    const bool reduce = columns > 0 && xMax > xMin && n > static_cast<std::size_t>(columns);
    out.reserve(reduce ? static_cast<std::size_t>(columns) * 2 : n);
    if (!reduce) {
        for (std::size_t j = 0; j < n; ++j)
            if (std::isfinite(series.values[j])) out.push_back({series.timeAt(j), series.values[j]});
        return out;
    }
    // More than a point per pixel column: the column's lowest and highest
    // point, in the order they came, draw the same vertical stroke.
    const double scale = columns / (xMax - xMin);
    long long column = 0;
    ChartPoint low{}, high{};
    bool open = false;
    const auto flush = [&] {
        if (!open) return;
        const bool lowFirst = low.t <= high.t;
        out.push_back(lowFirst ? low : high);
        // Equal times mean the column's lowest and highest are the same point, which is written
        // once.
        if (high.t != low.t) out.push_back(lowFirst ? high : low);
    };
    for (std::size_t j = 0; j < n; ++j) {
        const double v = series.values[j];
        if (!std::isfinite(v)) continue;
        const ChartPoint p{series.timeAt(j), v};
        const auto c = static_cast<long long>(std::floor((p.t - xMin) * scale));
        // Only the current column is remembered, so the points must come in time order for each
        // column to be written once.
        if (!open || c != column) {
            flush();
            column = c;
            low = high = p;
            open = true;
            continue;
        }
        if (v < low.v) low = p;
        if (v > high.v) high = p;
    }
    // No later point closes the last column, so it is written here.
    flush();
    return out;
}

}  // namespace ferlo
