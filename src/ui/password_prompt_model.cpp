/*
 * Passes a typed password to the storage engine and then watches the device's connections for a
 * verdict. send() records the token challenges, and a periodic timer compares later ones through
 * PasswordCheck until it no longer waits. The verdict sets the wrong-password flag, and that flag
 * and the session's refused state feed one notice line, worked out again on each change of the
 * connection set.
 */
#include "ui/password_prompt_model.h"

#include "session/application_core.h"
#include "session/connections_set.h"
#include "ui/rules/device_row_rules.h"
#include "ui/ui_context.h"

namespace ferlo {

PasswordPromptModel::PasswordPromptModel(QObject* parent) : QObject(parent), context_(UiContext::current()) {
    // A session refused shows without anything typed.
    if (context_) devicesWatch_ = context_->core().connectionSet().subscribe([this] { updateNotice(); });
}

PasswordPromptModel::~PasswordPromptModel() = default;

void PasswordPromptModel::setPhysicalId(const QString& id) {
    if (id == physicalId_) return;
    physicalId_ = id;
    emit physicalIdChanged();
    updateNotice();
}

void PasswordPromptModel::send(const QString& password) {
    if (!context_ || physicalId_.isEmpty()) return;
    busy_ = true;
    emit busyChanged();
    setWrongPassword(false);
    // Recorded before the password is cached, so the check starts from the challenges that
    // preceded this attempt. It also replaces a check left by an earlier send.
    check_.emplace(challenges());
    context_->core().storageEngine().cachePassword(physicalId_.toStdString(), password.toStdString());
    checkTimer_ = context_->clock().startPeriodic(kAnswerCheckInterval, [this] { checkAnswer(); });
    // With sends at 0 and 1500 ms, busy clears at 2000 ms; the wait ending at 3500 ms then finds
    // it false and emits nothing.
    waits_.push_back(context_->clock().startSingleShot(kBusyDuration, [this] {
        if (!busy_) return;
        busy_ = false;
        emit busyChanged();
    }));
}

// One entry per connection id; an unknown device gives an empty map. The context must exist, which
// send() checks before anything gets here.
PasswordCheck::Challenges PasswordPromptModel::challenges() const {
    PasswordCheck::Challenges challenges;
    if (const auto* device = context_->core().connectionSet().getDevice(physicalId_.toStdString())) {
        for (const auto& connection : device->connections) {
            challenges[connection->connectionId] = connection->tokenChallenge;
        }
    }
    return challenges;
}

void PasswordPromptModel::checkAnswer() {
    if (!check_) return;
    const bool secure = context_->core().connectionSet().isSecure(physicalId_.toStdString());
    const auto verdict = check_->observe(challenges(), secure);
    if (verdict == PasswordCheck::Verdict::waiting) return;
    setWrongPassword(verdict == PasswordCheck::Verdict::refused);
    check_.reset();
    checkTimer_.reset();  // last: this runs inside the timer's own call
}

void PasswordPromptModel::setWrongPassword(bool wrong) {
    if (wrong != wrongPassword_) {
        wrongPassword_ = wrong;
        emit wrongPasswordChanged();
    }
    // Runs also when the flag stayed the same, because the refused state or the device's name may
    // have changed.
    updateNotice();
}

void PasswordPromptModel::updateNotice() {
    QString notice;
    if (context_ && !physicalId_.isEmpty()) {
        const std::string id = physicalId_.toStdString();
        auto& core = context_->core();
        notice = QString::fromStdString(
            passwordPromptNotice(wrongPassword_, core.connectionSet().sessionRefused(id),
                                 deviceNameForMessages(core.connectionSet(), core.storageEngine(), id)));
    }
    if (notice == notice_) return;
    notice_ = notice;
    emit noticeChanged();
}

}  // namespace ferlo
