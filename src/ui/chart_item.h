#pragma once

#include "ui/chart_painter.h"
#include "ui/rules/chart_rules.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>

#include <optional>

namespace ferlo {

class ColorSchemeObject;

// What one chart shows, made by a view model and handed to the chart item;
// `dataChanged` redraws it.
class ChartSource : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;

    const ChartData& data() const { return data_; }
    void setData(ChartData data);

    // The chart as a PNG file of that size, for exports; false when it could not be written.
    Q_INVOKABLE bool savePng(const QString& file, int width, int height, bool dark = false) const;

signals:
    void dataChanged();

private:
    ChartData data_;
};

// The time-curve chart: draws its source with the colours of `scheme`; a
// touch or drag marks the time, shows every series' value there, and calls
// `touched` with that time.
class ChartItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FerloChart)
    Q_PROPERTY(ChartSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject* scheme READ scheme WRITE setScheme NOTIFY schemeChanged)
    // The tooltip's text while a time is touched, else "".
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY touchChanged)

public:
    explicit ChartItem(QQuickItem* parent = nullptr);

    ChartSource* source() const { return source_; }
    void setSource(ChartSource* source);
    QObject* scheme() const { return scheme_; }
    void setScheme(QObject* scheme);
    QString tooltip() const;

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void schemeChanged();
    void touchChanged();
    void touched(double time);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void touchAt(double x, bool call);
    ChartPalette palette() const;

    QPointer<ChartSource> source_;
    QPointer<QObject> scheme_;
    QMetaObject::Connection sourceConnection_, schemeConnection_;
    std::optional<double> touchTime_;
    bool dragged_ = false;
};

}  // namespace ferlo
