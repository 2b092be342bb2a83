/*
 * Holds one chart's data and the Qt Quick item that shows it and follows a press or drag on it.
 * New data, a changed scheme and a moved touch each request a repaint, and paint() then reads
 * source, palette and touched time afresh. Painting and the step from x to time use the same area,
 * so both agree on where a time lies. The touched time lasts until release or loss of the grab.
 */
#include "ui/chart_item.h"

#include "ui/color_scheme_object.h"
#include "ui/theme/color_scheme.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlPropertyMap>

namespace ferlo {

namespace {

constexpr std::uint32_t kBaseSeed = 0xFFA2574F;

}  // namespace

void ChartSource::setData(ChartData data) {
    // The same picture again is no reason to paint it again.
    if (data == data_) return;
    // Stored before the signal, so that slots already read the new data.
    data_ = std::move(data);
    emit dataChanged();
}

bool ChartSource::savePng(const QString& file, int width, int height, bool dark) const {
    if (width <= 0 || height <= 0) return false;
    const auto palette = ChartPalette::fromScheme(cachedColorScheme(kBaseSeed, dark), dark);
    return renderChartImage(data_, QSize(width, height), palette).save(file, "PNG");
}

ChartItem::ChartItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

void ChartItem::setSource(ChartSource* source) {
    if (source == source_) return;
    // Without this the item would go on repainting for a source it no longer shows.
    disconnect(sourceConnection_);
    source_ = source;
    if (source_)
        sourceConnection_ = connect(source_, &ChartSource::dataChanged, this, [this] {
            update();
            // The touch has not moved, but the values at its time may have, and with them the
            // tooltip.
            if (touchTime_) emit touchChanged();
        });
    update();
    emit sourceChanged();
}

void ChartItem::setScheme(QObject* scheme) {
    if (scheme == scheme_) return;
    disconnect(schemeConnection_);
    scheme_ = scheme;
    if (auto* map = qobject_cast<QQmlPropertyMap*>(scheme))
        schemeConnection_ = connect(map, &QQmlPropertyMap::valueChanged, this, [this] { update(); });
    update();
    emit schemeChanged();
}

// Without a property map the base seed and light colours apply; an invalid seed falls back to the
// base seed alone.
ChartPalette ChartItem::palette() const {
    std::uint32_t seed = kBaseSeed;
    bool dark = false;
    if (auto* map = qobject_cast<QQmlPropertyMap*>(scheme_.data())) {
        const QColor colour = map->value("seed").value<QColor>();
        if (colour.isValid()) seed = colour.rgba();
        dark = map->value("dark").toBool();
    }
    return ChartPalette::fromScheme(cachedColorScheme(seed, dark), dark);
}

QString ChartItem::tooltip() const {
    if (!touchTime_ || !source_) return {};
    return QString::fromStdString(chartTooltip(source_->data(), *touchTime_));
}

void ChartItem::paint(QPainter* painter) {
    if (!source_) return;
    paintChart(*painter, QRectF(0, 0, width(), height()), source_->data(), palette(), touchTime_);
}

void ChartItem::touchAt(double x, bool call) {
    if (!source_) return;
    // Beside the plot there is no time: the mark goes and touchChanged is sent, but touched is
    // not, even with `call` set.
    touchTime_ = chartTimeAt(source_->data(), QRectF(0, 0, width(), height()), x);
    update();
    emit touchChanged();
    if (call && touchTime_) emit touched(*touchTime_);
}

void ChartItem::mousePressEvent(QMouseEvent* event) {
    dragged_ = false;
    touchAt(event->position().x(), false);
    event->accept();
}

void ChartItem::mouseMoveEvent(QMouseEvent* event) {
    dragged_ = true;
    touchAt(event->position().x(), true);
}

void ChartItem::mouseReleaseEvent(QMouseEvent* event) {
    // A tap reports its time once; a drag has reported along the way.
    if (!dragged_) touchAt(event->position().x(), true);
    touchTime_.reset();
    update();
    emit touchChanged();
}

// Another item, such as a Flickable, can take the grab, and no release follows; the mark would
// otherwise stay.
void ChartItem::mouseUngrabEvent() {
    touchTime_.reset();
    update();
    emit touchChanged();
}

}  // namespace ferlo
