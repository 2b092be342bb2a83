/*
 * Passes messages from QML to a NotificationQueue and exposes the queue's current one, with the
 * queue's callback raising changed.
 */
#include "ui/notification_bar_model.h"

#include "ui/ui_context.h"

namespace ferlo {

NotificationBarModel::NotificationBarModel(QObject* parent) : QObject(parent) {
    if (auto* context = UiContext::current())
        queue_ = std::make_unique<NotificationQueue>(context->clock(), [this] { emit changed(); });
}

NotificationBarModel::~NotificationBarModel() = default;

// Without a UI context there is no queue, so nothing shows; text() and icon() depend on this test
// before they dereference the current message.
bool NotificationBarModel::shown() const { return queue_ && queue_->current(); }

QString NotificationBarModel::text() const {
    return shown() ? QString::fromStdString(queue_->current()->text) : QString();
}

QString NotificationBarModel::icon() const {
    return shown() ? QString::fromStdString(queue_->current()->icon) : QString();
}

void NotificationBarModel::show(const QString& text, const QString& icon) {
    if (queue_) queue_->show({text.toStdString(), icon.toStdString()});
}

}  // namespace ferlo
