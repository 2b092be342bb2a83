/*
 * Paints a chart into a rectangle of a QPainter, on screen or into an image. Ranges and label
 * sizes are worked out first and give a Plot, which maps times and values to pixels; chartTimeAt
 * uses the same layout to go back from a pixel to a time. Painting runs from back to front: bands,
 * grid and axis labels, curves, marker lines, frame, description and, last, the touched time with
 * its tooltip. The order decides what covers what, and the painter's state is put back at the end.
 */
#include "ui/chart_painter.h"

#include "ui/theme/color_scheme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace ferlo {

namespace {

constexpr double kFontPixels = 10;

QColor qColorFromArgb(std::uint32_t argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

// The mapping between data and pixels for one layout. Both functions divide by a range's span, so
// the range in use must not have equal ends.
struct Plot {
    QRectF rect;
    ChartRanges ranges;
    ChartLabelLayout labels;

    // With times 0 to 60 on a plot 300 wide starting at 40, time 15 lies at 40 + 15 / 60 * 300 =
    // 115.
    double x(double t) const { return rect.left() + (t - ranges.xMin) / (ranges.xMax - ranges.xMin) * rect.width(); }
    double y(double v, bool secondary) const {
        const double lo = secondary ? ranges.y2Min : ranges.yMin, hi = secondary ? ranges.y2Max : ranges.yMax;
        // Pixels grow downwards, so values are measured up from the bottom: with a range of 0 to
        // 10, a bottom at 200 and a height of 200, the value 2.5 lies at 150.
        return rect.bottom() - (v - lo) / (hi - lo) * rect.height();
    }
};

// The labels' room is cut from the left, right and bottom of the area, none from the top. In a
// small area nothing may be left, so callers check the plot's size before using it.
Plot layOut(const ChartData& data, const QRectF& area) {
    Plot p;
    p.ranges = chartRanges(data);
    p.labels = chartLabelLayout(data, p.ranges, area.width(), area.height());
    p.rect = area.adjusted(p.labels.leftWidth, 0, -p.labels.rightWidth, -p.labels.bottomHeight);
    return p;
}

// Grid lines at the chart's steps, or at about a sixth of the span where it left them open.
std::vector<double> ticks(double from, double to, std::optional<double> step) {
    const double s = step.value_or((to - from) / 6.0);
    std::vector<double> out;
    // Written this way round, the test also refuses a NaN step, along with zero and negative ones.
    if (!(s > 0) || !std::isfinite(s)) return out;
    // At most 65 lines, however small the step. Each is reckoned from the start, so rounding
    // errors do not add up.
    for (int k = 0; k <= 64; ++k) {
        const double v = from + k * s;
        // The small tolerance saves the last line: from 0 to 0.3 in steps of 0.1, 3 * 0.1 comes
        // out a hair above 0.3 and is still drawn.
        if (v > to + s * 1e-6) break;
        out.push_back(v);
    }
    return out;
}

QFont smallFont() {
    QFont font;
    font.setPixelSize(static_cast<int>(kFontPixels));
    return font;
}

// A label's box moved inside the chart's area, its text then set against the
// edge it was pushed from: the top value and the last time sit at the very
// edge of the plot, and would be cut in half there.
void keepInside(QRectF& box, int& flags, const QRectF& area) {
    // Right comes before left and bottom before top, so a box larger than the area ends at its
    // left or top edge, where the text begins.
    if (box.right() > area.right()) {
        box.moveRight(area.right());
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    }
    if (box.left() < area.left()) {
        box.moveLeft(area.left());
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    }
    if (box.bottom() > area.bottom()) {
        box.moveBottom(area.bottom());
        flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignBottom;
    }
    if (box.top() < area.top()) {
        box.moveTop(area.top());
        flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
    }
}

// A label scaled down to fit its room.
void drawFitted(QPainter& p, const QRectF& box, int flags, const QString& text) {
    const QFontMetricsF metrics(p.font());
    const double w = metrics.horizontalAdvance(text);
    if (w <= box.width() || w <= 0) {
        p.drawText(box, flags, text);
        return;
    }
    p.save();
    QFont f = p.font();
    // A text 40 wide in a box 30 wide gets 10 * 30 / 40 = 7.5, cut to 7 pixels. It stops at 6, so
    // a very long text can still exceed its box. The sum assumes that the painter's font has
    // kFontPixels, as smallFont sets it.
    f.setPixelSize(std::max(6, static_cast<int>(kFontPixels * box.width() / w)));
    p.setFont(f);
    p.drawText(box, flags, text);
    p.restore();
}

QPen curvePen(QColor colour, double width, bool dashed) {
    QPen pen(colour, width);
    // Hairlines take the raster engine's fast smoothed path.
    pen.setCosmetic(width <= 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    // Dashes in pixels: Qt counts them in pen widths.
    if (dashed) pen.setDashPattern({8.0 / width, 4.0 / width});
    return pen;
}

void drawCurves(QPainter& p, const Plot& plot, const std::vector<ChartSeries>& list, bool secondary,
                const ChartPalette& palette) {
    // Two pixels a column: a smooth curve looks the same and costs half the segments.
    const int columns = std::max(1, static_cast<int>(plot.rect.width() / 2));
    for (const auto& series : list) {
        const auto points = decimatedPoints(series, plot.ranges.xMin, plot.ranges.xMax, columns);
        // The fill below needs a first and a last point.
        if (points.empty()) continue;
        const CurveStyle style = curveStyle(series, secondary, palette.dark, palette.primary.rgba());
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(points.size()));
        for (const auto& pt : points) line << QPointF(plot.x(pt.t), plot.y(pt.v, secondary));
        // The fill and the glow are soft shapes: smoothing their edges costs
        // more than it shows, the line alone is smoothed.
        p.setRenderHint(QPainter::Antialiasing, false);
        if (style.fill) {
            QPolygonF area = line;
            // Closes the shape along the plot's bottom edge, so the fill reaches down to the
            // lowest shown value, not to zero.
            area << QPointF(line.back().x(), plot.rect.bottom()) << QPointF(line.front().x(), plot.rect.bottom());
            p.setPen(Qt::NoPen);
            p.setBrush(qColorFromArgb(*style.fill));
            p.drawPolygon(area);
            p.setBrush(Qt::NoBrush);
        }
        if (style.glow) {
            // The glow: a wide faint stroke under the line.
            QColor glow = qColorFromArgb(*style.glow);
            glow.setAlphaF(0.2);
            // Six more than the line's width leaves 3 pixels of glow on either side.
            p.setPen(curvePen(glow, style.width + 6, false));
            p.drawPolyline(line);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(curvePen(qColorFromArgb(style.line), style.width, style.dashed));
        p.drawPolyline(line);
    }
}

}  // namespace

ChartPalette ChartPalette::fromScheme(const ColorScheme& s, bool dark) {
    ChartPalette p;
    p.hint = qColorFromArgb(s.onSurfaceVariant);
    p.outlineVariant = qColorFromArgb(s.outlineVariant);
    p.primary = qColorFromArgb(s.primary);
    p.primaryContainer = qColorFromArgb(s.primaryContainer);
    p.outline = qColorFromArgb(s.outline);
    p.onSurface = qColorFromArgb(s.onSurface);
    p.surfaceContainer = qColorFromArgb(s.surfaceContainer);
    p.mutedText = qColorFromArgb(s.onSurfaceVariant);
    p.background = qColorFromArgb(s.surface);
    p.dark = dark;
    return p;
}

void paintChart(QPainter& p, const QRectF& area, const ChartData& data, const ChartPalette& palette,
                std::optional<double> touchTime) {
    if (area.width() <= 1 || area.height() <= 1) return;
    const Plot plot = layOut(data, area);
    // The labels may have used up the room. Both early returns come before save(), so it stays
    // paired with restore().
    if (plot.rect.width() <= 1 || plot.rect.height() <= 1) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(smallFont());

    // Bands behind everything.
    for (const auto& band : data.horizontalRanges) {
        const auto colour = bandColour(band, palette.dark);
        if (!colour) continue;
        // No clip is set yet, so a band that starts or ends outside the shown time is cut here.
        // One wholly outside gets right <= left and is skipped.
        const double left = std::max(plot.rect.left(), plot.x(band.from));
        const double right = std::min(plot.rect.right(), plot.x(band.to));
        if (right > left)
            p.fillRect(QRectF(left, plot.rect.top(), right - left, plot.rect.height()), qColorFromArgb(*colour));
    }

    // Grid and labels.
    QColor grid = palette.outlineVariant;
    grid.setAlphaF(0.5);
    p.setPen(QPen(grid, 1));
    // Lines and labels share these ticks, so they fall on the same places. The secondary axis gets
    // labels only, without grid lines of its own.
    const auto xs = ticks(plot.ranges.xMin, plot.ranges.xMax, plot.labels.timeStep);
    const auto ys = ticks(plot.ranges.yMin, plot.ranges.yMax, plot.labels.primaryStep);
    for (double t : xs) p.drawLine(QPointF(plot.x(t), plot.rect.top()), QPointF(plot.x(t), plot.rect.bottom()));
    for (double v : ys)
        p.drawLine(QPointF(plot.rect.left(), plot.y(v, false)), QPointF(plot.rect.right(), plot.y(v, false)));
    p.setPen(palette.hint);
    // Box and flags are taken by value, so keepInside changes only this label's copies.
    const auto label = [&](QRectF box, int flags, const std::string& text) {
        keepInside(box, flags, area);
        drawFitted(p, box, flags, QString::fromStdString(text));
    };
    if (plot.labels.leftWidth > 0)
        for (double v : ys)
            label(QRectF(area.left(), plot.y(v, false) - 7, plot.labels.leftWidth - 4, 14),
                  Qt::AlignRight | Qt::AlignVCenter, valueLabel(v, data.unit));
    if (data.hasSecondaryAxis() && plot.labels.rightWidth > 0)
        for (double v : ticks(plot.ranges.y2Min, plot.ranges.y2Max, plot.labels.secondaryStep))
            label(QRectF(plot.rect.right() + 4, plot.y(v, true) - 7, plot.labels.rightWidth - 4, 14),
                  Qt::AlignLeft | Qt::AlignVCenter, valueLabel(v, data.secondaryUnit));
    // The gap between the first two ticks sets the width of each label, centred on its line, so
    // neighbours meet without overlapping until keepInside moves one at the edge. With a single
    // tick there is no gap to measure and no time label is drawn.
    if (plot.labels.bottomHeight > 0 && xs.size() > 1) {
        const double room = plot.x(xs[1]) - plot.x(xs[0]);
        for (double t : xs)
            label(QRectF(plot.x(t) - room / 2, plot.rect.bottom() + 2, room, plot.labels.bottomHeight - 2),
                  Qt::AlignHCenter | Qt::AlignTop, timeLabel(t, data.xAxisUnit));
    }

    // Curves, clipped to the plot: the secondary ones under the primary ones.
    p.save();
    p.setClipRect(plot.rect);
    if (data.hasSecondaryAxis()) drawCurves(p, plot, data.secondary, true, palette);
    drawCurves(p, plot, data.primary, false, palette);
    // Ends the clip, so the frame, the marker labels and the tooltip are not cut at the plot's
    // edge.
    p.restore();

    // Marker lines with their labels at the bottom right.
    for (const auto& marker : data.verticalLines) {
        const double x = plot.x(marker.time);
        // With the clip gone, a marker outside the shown time has to be skipped by hand.
        if (x < plot.rect.left() || x > plot.rect.right()) continue;
        const QColor colour = qColorFromArgb(marker.colour);
        p.setPen(curvePen(colour, 1, marker.dashed));
        p.drawLine(QPointF(x, plot.rect.top()), QPointF(x, plot.rect.bottom()));
        p.setPen(colour);
        p.drawText(QRectF(x + 2, plot.rect.bottom() - 14, 40, 12), Qt::AlignLeft | Qt::AlignBottom,
                   QString::fromStdString(marker.label));
    }

    p.setPen(QPen(palette.outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot.rect);

    if (!data.description.empty()) {
        const QString text = QString::fromStdString(data.description);
        // The 12 extra pixels leave 6 on each side of the centred text.
        const double w = QFontMetricsF(p.font()).horizontalAdvance(text) + 12;
        const QRectF tag(plot.rect.right() - w - 4, plot.rect.top() + 4, w, 16);
        p.setPen(QPen(palette.outline, 0.5));
        p.setBrush(palette.primaryContainer);
        p.drawRoundedRect(tag, 4, 4);
        p.setPen(palette.onSurface);
        p.drawText(tag, Qt::AlignCenter, text);
    }

    // The touched time can fall outside the range when the data changes during a touch; nothing is
    // marked then.
    if (touchTime && *touchTime >= plot.ranges.xMin && *touchTime <= plot.ranges.xMax) {
        const double x = plot.x(*touchTime);
        QPen dash(palette.hint, 1);
        dash.setDashPattern({4, 4});
        p.setPen(dash);
        p.drawLine(QPointF(x, plot.rect.top()), QPointF(x, plot.rect.bottom()));
        const QString text = QString::fromStdString(chartTooltip(data, *touchTime)).replace("\r\n", "\n");
        const QFontMetricsF metrics(p.font());
        // 168 is the widest box, 180, less the 12 of side padding, so the text wraps here as it
        // will when drawn. The 12 and 8 added below match the insets of 6 and 4 in the last
        // drawText.
        const QRectF need = metrics.boundingRect(QRectF(0, 0, 168, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text);
        const double w = std::min(180.0, need.width() + 12), h = need.height() + 8;
        double left = x + 8;
        // The box moves to the line's other side when it would cross the right edge: with that
        // edge at 340, x = 300 and w = 100, 308 + 100 is too far, so left becomes 192. The max
        // below then keeps it from passing the left edge.
        if (left + w > plot.rect.right()) left = x - 8 - w;
        const QRectF box(std::max(plot.rect.left(), left), plot.rect.top() + 4, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.surfaceContainer);
        p.drawRoundedRect(box, 6, 6);
        p.setPen(palette.mutedText);
        p.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignHCenter | Qt::TextWordWrap, text);
    }
    p.restore();
}

QImage renderChartImage(const ChartData& data, QSize size, const ChartPalette& palette) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be filled before anything is painted over
    // it.
    image.fill(palette.background);
    QPainter painter(&image);
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), data, palette);
    // The painter has to let go of the image before it is handed out.
    painter.end();
    return image;
}

// The reverse of Plot::x: on a plot 300 wide starting at 40 with times 0 to 60, x = 115 gives 75 /
// 300 * 60 = 15. Positions over the side labels give no time. The area must be the one the chart
// was painted in, or the mark will not sit under the pointer.
std::optional<double> chartTimeAt(const ChartData& data, const QRectF& area, double x) {
    const Plot plot = layOut(data, area);
    if (plot.rect.width() <= 1 || x < plot.rect.left() || x > plot.rect.right()) return std::nullopt;
    return plot.ranges.xMin + (x - plot.rect.left()) / plot.rect.width() * (plot.ranges.xMax - plot.ranges.xMin);
}

}  // namespace ferlo
