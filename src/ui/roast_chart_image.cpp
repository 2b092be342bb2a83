#include "ui/roast_chart_image.h"

#include "ui/chart_painter.h"
#include "ui/rules/roast_chart.h"
#include "ui/theme/color_scheme.h"

#include <QFile>
#include <QImage>
#include <QString>

namespace ferlo {

namespace {
// The application's own brand colour: exported pictures look like the panel.
constexpr std::uint32_t kPictureSeed = 0xFFA2574F;
}  // namespace

bool saveRoastChartPng(const RoastRecord& record, const std::string& unit, const std::string& path, std::string& error,
                       int width, int height, bool dark) {
    if (record.samples.empty()) {
        error = "the roast has no samples";
        return false;
    }
    const ChartPalette palette = ChartPalette::fromScheme(colorSchemeFromSeed(kPictureSeed, dark), dark);
    const QImage image = renderChartImage(roastChartData(record, unit), QSize(width, height), palette);
    // Written aside and renamed, so a picture of the same name is replaced only by a whole one.
    const QString target = QString::fromStdString(path);
    const QString partial = target + QStringLiteral(".part");
    if (!image.save(partial, "PNG")) {
        QFile::remove(partial);
        error = "could not write " + path;
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace ferlo
