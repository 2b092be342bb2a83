#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <map>

namespace ferlo {

class UiContext;

// The roasts kept by the application, for the roaster panel: the list of
// past roasts (newest first), a roast's figures, and its CSV or chart saved
// where the user wants them. (The panel's model draws a kept roast behind the
// live chart.)
class RoastLogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList roasts READ roasts NOTIFY roastsChanged)
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    explicit RoastLogModel(QObject* parent = nullptr);

    // One {path, title, detail, recording} per kept roast; the title is the
    // charge's date and time, the detail its length, "interrupted" when the
    // roaster never came back, or "recording" for the roast being recorded.
    QVariantList roasts() const { return roasts_; }
    QString folder() const;

    // Reads the folder again (after a roast ended, when the list is opened).
    Q_INVOKABLE void refresh();
    // "Total time: 10:00", "First crack: 8:00 at 196.0 °C", … in the unit
    // asked for; one line with the reason when the file cannot be read.
    Q_INVOKABLE QStringList summaryOf(const QString& path, bool fahrenheit) const;
    // Copies the roast's CSV into `folder` (a local folder's URL, as a folder
    // dialog gives it); the message to show either way.
    Q_INVOKABLE QString exportCsv(const QString& path, const QUrl& folder) const;
    // Draws the roast's chart into `folder` as a PNG named like its CSV; the
    // message to show either way.
    Q_INVOKABLE QString exportPng(const QString& path, const QUrl& folder, bool fahrenheit) const;

    // "roast-2026-12-17-130512.csv" → "2026-12-17 13:05:12".
    static QString titleOf(const QString& fileName);

signals:
    void roastsChanged();

private:
    // "10:00", "10:00, interrupted" or "unreadable" for a roast no longer recorded.
    QString finishedDetail(const QString& path);

    UiContext* context_;
    QVariantList roasts_;
    std::map<QString, QString> finishedDetails_;
};

}  // namespace ferlo
