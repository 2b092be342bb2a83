#include "ui/roast_log_model.h"

#include "roast/roast_folder.h"
#include "roast/roast_keeper.h"
#include "roast/roast_summary.h"
#include "ui/roast_chart_image.h"
#include "ui/ui_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

namespace ferlo {

RoastLogModel::RoastLogModel(QObject* parent) : QObject(parent), context_(UiContext::current()) { refresh(); }

QString RoastLogModel::folder() const {
    const RoastKeeper* keeper = context_ ? context_->roastKeeper() : nullptr;
    return keeper ? QString::fromStdString(keeper->folder().folder()) : QString();
}

void RoastLogModel::refresh() {
    QVariantList found;
    if (const RoastKeeper* keeper = context_ ? context_->roastKeeper() : nullptr) {
        for (const auto& path : keeper->folder().list()) {
            const QString file = QString::fromStdString(path);
            found.append(QVariantMap{{"path", file}, {"title", titleOf(QFileInfo(file).fileName())}});
        }
    }
    if (found == roasts_) return;
    roasts_ = found;
    emit roastsChanged();
}

QStringList RoastLogModel::summaryOf(const QString& path) const {
    const auto loaded = loadRoastFile(path.toStdString());
    if (!loaded.record) return {QString::fromStdString(loaded.error)};
    QStringList lines;
    for (const auto& line : roastSummaryLines(summarizeRoast(*loaded.record)))
        lines.append(QString::fromStdString(line));
    return lines;
}

QString RoastLogModel::exportCsv(const QString& path, const QUrl& folder) const {
    const QString target = QDir(folder.toLocalFile()).filePath(QFileInfo(path).fileName());
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir())
        return tr("Choose a folder to save the roast in");
    // A copy next to an older one of the same name replaces it only once complete.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(path, partial)) return tr("Could not save %1").arg(target);
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return tr("Could not save %1").arg(target);
    }
    return tr("Saved %1").arg(target);
}

QString RoastLogModel::exportPng(const QString& path, const QUrl& folder) const {
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir())
        return tr("Choose a folder to save the roast in");
    const QString target =
        QDir(folder.toLocalFile()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".png"));
    const auto loaded = loadRoastFile(path.toStdString());
    if (!loaded.record) return tr("Could not read %1: %2").arg(path, QString::fromStdString(loaded.error));
    std::string error;
    // The log keeps the device's own unit without naming it.
    if (!saveRoastChartPng(*loaded.record, "\u00B0", target.toStdString(), error))
        return tr("Could not save %1: %2").arg(target, QString::fromStdString(error));
    return tr("Saved %1").arg(target);
}

QString RoastLogModel::titleOf(const QString& fileName) {
    static const QRegularExpression stamp(
        QStringLiteral(R"(^roast-(\d{4}-\d{2}-\d{2})-(\d{2})(\d{2})(\d{2})(-\d+)?\.csv$)"));
    const auto match = stamp.match(fileName);
    if (!match.hasMatch()) return fileName;
    return match.captured(1) + QLatin1Char(' ') + match.captured(2) + QLatin1Char(':') + match.captured(3) +
           QLatin1Char(':') + match.captured(4);
}

}  // namespace ferlo
