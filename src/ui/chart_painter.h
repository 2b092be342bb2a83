#pragma once

#include "ui/rules/chart_rules.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <optional>

class QPainter;

namespace ferlo {

struct ColorScheme;

// The theme colours a chart draws with besides its curves' own.
struct ChartPalette {
    QColor hint;                         // labels, the touch line
    QColor outlineVariant;               // border and grid
    QColor primary;                      // glow of highlighted curves
    QColor primaryContainer, outline;    // caption tag
    QColor onSurface;                    // caption text
    QColor surfaceContainer, mutedText;  // tooltip
    QColor background;                   // behind an exported image
    bool dark = false;

    static ChartPalette fromScheme(const ColorScheme& scheme, bool dark);
};

// Draws a whole chart into `area`: bands, grid, labels, curves, marker lines,
// caption and, at `touchTime`, the touch line and the tooltip. Usable off
// screen: it needs a QPainter on anything.
void paintChart(QPainter& painter, const QRectF& area, const ChartData& data, const ChartPalette& palette,
                std::optional<double> touchTime = std::nullopt);

// A chart as an image of that size, on the palette's background.
QImage renderChartImage(const ChartData& data, QSize size, const ChartPalette& palette);

// The time at a horizontal position of a chart drawn into `area`; none off the plot.
std::optional<double> chartTimeAt(const ChartData& data, const QRectF& area, double x);

}  // namespace ferlo
