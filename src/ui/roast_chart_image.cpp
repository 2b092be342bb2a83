/*
 * Turns a roast record into a picture in three stages, each built on the one before: draw it as an
 * image, encode that image as PNG bytes in memory, write those bytes to a path. A stage that fails
 * returns an empty result or false, and the later stages pass on the reason left in `error`.
 */
#include "ui/roast_chart_image.h"

#include "memory/download_files.h"
#include "memory/file_path.h"
#include "ui/chart_painter.h"
#include "ui/rules/roast_chart.h"
#include "ui/theme/color_scheme.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <utility>

namespace ferlo {

namespace {
// The application's own brand colour: exported pictures look like the panel.
constexpr std::uint32_t kPictureSeed = 0xFFA2574F;
}  // namespace

namespace {

std::optional<QImage> roastChartImage(const RoastRecord& record, bool fahrenheit, std::string& error, int width,
                                      int height, bool dark) {
    if (record.samples.empty()) {
        error = "the roast has no samples";
        return std::nullopt;
    }
    const ChartPalette palette = ChartPalette::fromScheme(colorSchemeFromSeed(kPictureSeed, dark), dark);
    // Needs at least one sample, hence the early return above.
    ChartData chart = roastChartData(record, fahrenheit);
    // A band above the chart names the curves and gives the roast's figures.
    const std::string figures = std::exchange(chart.description, std::string());
    // The chart gets what is left below the band: 672 of the default 700 pixels.
    constexpr int kBand = 28;
    QImage image(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.background);
    QPainter painter(&image);
    paintChart(painter, QRectF(0, kBand, width, height - kBand), chart, palette);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    // Must measure the font the painter draws with, since the label widths decide where the next
    // key starts.
    const QFontMetricsF metrics(font);
    double x = 8;
    // Draws one key and moves `x` past it, so the order of calls is the order from left to right.
    // With a label 20 pixels wide, the first key has its line from 8 to 26 and its text at 30, and
    // the next key starts at 64.
    const auto key = [&](const ChartSeries& series, bool secondary) {
        const CurveStyle style = curveStyle(series, secondary, dark, palette.primary.rgba());
        QPen pen(QColor::fromRgba(style.line), std::max(2.0, style.width));
        // Dash lengths count in pen widths, so the pattern grows with the line.
        if (style.dashed) pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.drawLine(QPointF(x, kBand / 2.0), QPointF(x + 18, kBand / 2.0));
        x += 22;
        const QString label = QString::fromStdString(series.label);
        painter.setPen(palette.onSurface);
        painter.drawText(QRectF(x, 0, 200, kBand), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += metrics.horizontalAdvance(label) + 14;
    };
    for (const auto& series : chart.primary) key(series, false);
    for (const auto& series : chart.secondary) key(series, true);
    painter.setPen(palette.hint);
    // Uses the `x` left by the last key: the figures are right-aligned in the remaining space,
    // ending 8 pixels from the edge.
    painter.drawText(QRectF(x + 8, 0, width - x - 16, kBand), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(figures));
    // The return value is made before the locals are destroyed, so the painter has to let go of
    // the image first.
    painter.end();
    return image;
}

}  // namespace

std::optional<std::string> roastChartPngBytes(const RoastRecord& record, bool fahrenheit, std::string& error, int width,
                                              int height, bool dark) {
    const auto image = roastChartImage(record, fahrenheit, error, width, height, dark);
    if (!image) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG")) {
        error = "could not make the picture";
        return std::nullopt;
    }
    return bytes.toStdString();
}

bool saveRoastChartPng(const RoastRecord& record, bool fahrenheit, const std::string& path, std::string& error,
                       int width, int height, bool dark) {
    const auto picture = roastChartPngBytes(record, fahrenheit, error, width, height, dark);
    // Without a picture the `&&` stops here: the path is not touched and `error` keeps the
    // drawing's reason.
    return picture && writeFileReplacing(pathFromUtf8(path), *picture, error);
}

}  // namespace ferlo
