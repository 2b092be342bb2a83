/*
 * Lists the kept roasts for QML and exports single ones. The roast keeper supplies the folder and
 * tells which file is still being recorded; a refresh builds the whole list anew and swaps it in
 * only when it differs. The summary and the exports work from the path they are given, not from
 * the list, and report failure as text to show instead of a status.
 */
#include "ui/roast_log_model.h"

#include "memory/download_files.h"
#include "memory/file_path.h"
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

// The list is filled before anyone can connect to `roastsChanged`, so the first reader takes it
// from the property.
RoastLogModel::RoastLogModel(QObject* parent) : QObject(parent), context_(UiContext::current()) { refresh(); }

// Empty when there is no context or no keeper.
QString RoastLogModel::folder() const {
    const RoastKeeper* keeper = context_ ? context_->roastKeeper() : nullptr;
    return keeper ? QString::fromStdString(keeper->folder().folder()) : QString();
}

void RoastLogModel::refresh() {
    QVariantList found;
    // Without a keeper `found` stays empty, which clears a list shown earlier.
    if (const RoastKeeper* keeper = context_ ? context_->roastKeeper() : nullptr) {
        for (const auto& path : keeper->folder().list()) {
            const QString file = QString::fromStdString(path);
            const bool recording = keeper->recordingInto(path);
            // The roast being recorded must not reach `finishedDetail`: its length so far would be
            // remembered and still shown after the roast had ended.
            const QString detail = recording ? tr("recording") : finishedDetail(file);
            found.append(QVariantMap{{"path", file},
                                     {"title", titleOf(QFileInfo(file).fileName())},
                                     {"detail", detail},
                                     {"recording", recording}});
        }
    }
    // Compares by value, entry by entry, so a refresh that finds nothing new does not make the
    // views rebuild.
    if (found == roasts_) return;
    roasts_ = found;
    emit roastsChanged();
}

QString RoastLogModel::finishedDetail(const QString& path) {
    // A roast no longer recorded does not change: its file is read once.
    const auto known = finishedDetails_.find(path);
    if (known != finishedDetails_.end()) return known->second;
    const auto loaded = loadRoastFile(path.toStdString());
    // The empty summary only stands in for an unreadable file; the choice below tests the record
    // first, so its length is never shown.
    const auto summary = loaded.record ? summarizeRoast(*loaded.record) : RoastSummary{};
    const QString length = QString::fromStdString(formatRoastTime(summary.totalSeconds));
    const QString detail = !loaded.record        ? tr("unreadable")
                           : summary.interrupted ? tr("%1, interrupted").arg(length)
                                                 : length;
    finishedDetails_.emplace(path, detail);
    return detail;
}

// Reads the file at each call and leaves `finishedDetails_` alone, so it can be const and shows
// what the file holds at that moment.
QStringList RoastLogModel::summaryOf(const QString& path, bool fahrenheit) const {
    const auto loaded = loadRoastFile(path.toStdString());
    if (!loaded.record) return {QString::fromStdString(loaded.error)};
    QStringList lines;
    for (const auto& line : roastSummaryLines(summarizeRoast(*loaded.record), fahrenheit))
        lines.append(QString::fromStdString(line));
    return lines;
}

namespace {

// Saves `bytes` as a new file NAME.EXTENSION in `folder`: a file already
// there keeps its name and its bytes, the new one is "NAME (2).EXTENSION".
QString saveAsNewFile(const QUrl& folder, const QString& name, const char* extension, const std::string& bytes) {
    std::string error;
    const auto written = writeNewFile(folder.toLocalFile().toStdString(), name.toStdString(), extension, bytes, error);
    if (!written) return QObject::tr("Could not save %1: %2").arg(name, QString::fromStdString(error));
    // Names the path really written, which can differ from the name asked for when that one was
    // taken.
    return QObject::tr("Saved %1").arg(QString::fromStdString(pathToUtf8(*written)));
}

}  // namespace

QString RoastLogModel::exportCsv(const QString& path, const QUrl& folder) const {
    // An empty or remote URL fails the first test, a missing folder or a plain file the second.
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir())
        return tr("Choose a folder to save the roast in");
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) return tr("Could not read %1").arg(path);
    // The bytes are copied without being parsed, so a file that `loadRoastFile` rejects can still
    // be exported. Opening without the text flag keeps the line ends as they are.
    return saveAsNewFile(folder, QFileInfo(path).completeBaseName(), "csv", source.readAll().toStdString());
}

QString RoastLogModel::exportPng(const QString& path, const QUrl& folder, bool fahrenheit) const {
    if (!folder.isLocalFile() || !QFileInfo(folder.toLocalFile()).isDir())
        return tr("Choose a folder to save the roast in");
    const auto loaded = loadRoastFile(path.toStdString());
    if (!loaded.record) return tr("Could not read %1: %2").arg(path, QString::fromStdString(loaded.error));
    std::string error;
    // Takes the default size and the light colours, whatever the panel shows.
    const auto picture = roastChartPngBytes(*loaded.record, fahrenheit, error);
    if (!picture)
        return tr("Could not save %1: %2").arg(QFileInfo(path).completeBaseName(), QString::fromStdString(error));
    return saveAsNewFile(folder, QFileInfo(path).completeBaseName(), "png", *picture);
}

QString RoastLogModel::titleOf(const QString& fileName) {
    // Built once and shared by all calls. The pattern checks digits, not ranges, and the optional
    // number before the extension is left out of the title: "roast-2026-12-17-130512-2.csv" also
    // gives "2026-12-17 13:05:12".
    static const QRegularExpression stamp(
        QStringLiteral(R"(^roast-(\d{4}-\d{2}-\d{2})-(\d{2})(\d{2})(\d{2})(-\d+)?\.csv$)"));
    const auto match = stamp.match(fileName);
    // Any other file name is its own title.
    if (!match.hasMatch()) return fileName;
    return match.captured(1) + QLatin1Char(' ') + match.captured(2) + QLatin1Char(':') + match.captured(3) +
           QLatin1Char(':') + match.captured(4);
}

}  // namespace ferlo
