#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "ui/rules/password_check.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ferlo {

class UiContext;

// The password prompt: it only keeps the typed password for the device; the
// session uses it with the next command, and the prompt goes away by itself
// once the device accepts it. When the device has answered the password and
// is still locked, the prompt says the password was wrong; when it refuses a
// password it took before, that it refused the session.
class PasswordPromptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString physicalId READ physicalId WRITE setPhysicalId NOTIFY physicalIdChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool wrongPassword READ wrongPassword NOTIFY wrongPasswordChanged)
    // The line under the field: "Wrong password", the session refused, or "".
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    static constexpr Millis kBusyDuration = 2000;
    // How often the device's links are looked at for its answer to a password.
    static constexpr Millis kAnswerCheckInterval = 100;

    explicit PasswordPromptModel(QObject* parent = nullptr);
    ~PasswordPromptModel() override;

    QString physicalId() const { return physicalId_; }
    void setPhysicalId(const QString& id);
    bool busy() const { return busy_; }
    bool wrongPassword() const { return wrongPassword_; }
    QString notice() const { return notice_; }

    // Stores the text as it is (also when empty) and shows progress for 2 s.
    Q_INVOKABLE void send(const QString& password);

signals:
    void physicalIdChanged();
    void busyChanged();
    void wrongPasswordChanged();
    void noticeChanged();

private:
    PasswordCheck::Challenges challenges() const;
    void checkAnswer();
    void setWrongPassword(bool wrong);
    void updateNotice();

    UiContext* context_;
    QString physicalId_;
    bool busy_ = false;
    bool wrongPassword_ = false;
    QString notice_;
    Subscription devicesWatch_;
    std::optional<PasswordCheck> check_;
    std::unique_ptr<Timer> checkTimer_;
    // Every send starts a wait; the first to end clears busy. Owned, so a
    // closed prompt leaves no redraw behind.
    std::vector<std::unique_ptr<Timer>> waits_;
};

}  // namespace ferlo
