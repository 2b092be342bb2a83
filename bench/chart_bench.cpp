// Redrawing the roaster's main chart: thirty minutes of data at 2 Hz in twelve
// series (3600 points each), painted into an image the size of a wide window's
// chart, as the panel does at every tick. A frame at 60 Hz is 16.7 ms.
#include "ui/chart_painter.h"
#include "ui/theme/color_scheme.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

ferlo::ChartData roastChart(std::size_t seriesCount, std::size_t points) {
    ferlo::ChartData d;
    d.unit = "C";
    d.secondaryUnit = "C";
    d.xAxisUnit = ferlo::kNoUnit;
    const std::uint32_t seeds[] = {0xFFEF6C00, 0xFFC62828, 0xFF6A1B9A, 0xFF00897B, 0xFF546E7A, 0xFF1E88E5};
    for (std::size_t s = 0; s < seriesCount; ++s) {
        ferlo::ChartSeries series;
        series.label = "S" + std::to_string(s);
        series.colour = seeds[s % 6];
        series.highlighted = s == 0;
        series.dottedLine = s % 3 == 1;
        for (std::size_t j = 0; j < points; ++j) {
            const double t = static_cast<double>(j) * 0.5;
            series.times.push_back(t);
            series.values.push_back(40 + 180 * (1 - std::exp(-t / 400.0)) + 3 * std::sin(t / 7.0 + s) + s);
        }
        (s + 1 == seriesCount ? d.secondary : d.primary).push_back(std::move(series));
    }
    d.secondary.back().belowArea = true;
    for (auto& v : d.secondary.back().values) v = std::fmod(v, 20.0);
    d.verticalLines = {{95, "TP", 0xFF888888, true}, {480, "FC", 0xFF795548, false}};
    d.horizontalRanges = {{0xFF4CAF50, 0, 300}, {0xFFFFEB3B, 300, 480}, {0xFF4A2C2A, 480, 900}};
    return d;
}

void BM_RedrawRoastChart(benchmark::State& state) {
    const auto data = roastChart(12, 3600);
    const auto palette = ferlo::ChartPalette::fromScheme(ferlo::colorSchemeFromSeed(0xFFA2574F, false), false);
    QImage image(static_cast<int>(state.range(0)), 280, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(palette.background);
        QPainter painter(&image);
        ferlo::paintChart(painter, QRectF(0, 0, image.width(), image.height()), data, palette, 900.0);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RedrawRoastChart)->Arg(800)->Arg(1400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts need an application; no display is needed to paint into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
