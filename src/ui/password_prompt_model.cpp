#include "ui/password_prompt_model.h"

#include "session/application_core.h"
#include "ui/ui_context.h"

namespace ferlo {

PasswordPromptModel::PasswordPromptModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {}

PasswordPromptModel::~PasswordPromptModel() = default;

void PasswordPromptModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    emit physicalIdChanged();
}

void PasswordPromptModel::send(const QString& password) {
    if (!context_ || physicalId_.isEmpty()) return;
    busy_ = true;
    emit busyChanged();
    context_->core().storageEngine().cachePassword(physicalId_.toStdString(), password.toStdString());
    waits_.push_back(context_->clock().startSingleShot(kBusyDuration, [this] {
        if (!busy_) return;
        busy_ = false;
        emit busyChanged();
    }));
}

}  // namespace ferlo
