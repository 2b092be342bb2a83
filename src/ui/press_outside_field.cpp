#include "ui/press_outside_field.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace ferlo {

PressOutsideField::PressOutsideField(QQuickWindow* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

bool PressOutsideField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::MouseButtonPress) {
        QQuickItem* focused = window_->activeFocusItem();
        // Text fields are the items that take text input.
        if (focused && focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
            const QPointF at = focused->mapFromScene(static_cast<QMouseEvent*>(event)->scenePosition());
            // The focus stays in the field's scope (a dialog keeps it), only the field lets go.
            if (!focused->contains(at)) focused->setFocus(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ferlo
